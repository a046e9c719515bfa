# The two commands: `make test` and `make thumbnail` (see README).
JOBS ?= $(shell nproc)

.PHONY: all deps native sanitize windows test test-native test-sanitize test-windows thumbnail clean

all: native windows

deps:
	scripts/install-deps
	scripts/build-win-deps build/deps

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS)

sanitize: deps
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)

windows: deps
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

test-native: native
	ctest --preset native -j $(JOBS)

# The native tests again under AddressSanitizer (with leak checking) and UBSan.
test-sanitize: sanitize
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --preset sanitize -j $(JOBS)

test-windows: windows
	scripts/ctest-windows build/windows --output-on-failure -j $(JOBS) --timeout 300

test: test-native test-sanitize test-windows

# One thumbnail through the registered library; MPO=, SIZE=, MODE=, OUT= choose.
thumbnail: windows
	MPO="$(MPO)" SIZE="$(SIZE)" MODE="$(MODE)" OUT="$(OUT)" tools/thumbnail

clean:
	rm -rf build
