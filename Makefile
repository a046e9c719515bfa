# The two commands: `make test` and `make thumbnail` (see README).
JOBS ?= $(shell nproc)

.PHONY: all deps native windows test test-native test-windows clean

all: native windows

deps:
	scripts/install-deps
	scripts/build-win-deps build/deps

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS)

windows: deps
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

test-native: native
	ctest --preset native -j $(JOBS)

test-windows: windows
	scripts/ctest-windows build/windows --output-on-failure -j $(JOBS) --timeout 300

test: test-native test-windows

clean:
	rm -rf build
