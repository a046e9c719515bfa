# The two commands: `make test` and `make thumbnail` (see README).
JOBS ?= $(shell nproc)

.PHONY: all deps native sanitize windows test test-native test-sanitize test-windows thumbnail clean \
        fuzz-build fuzz test-fuzz bench-build bench test-bench format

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

# The reader's fuzz target (clang, libFuzzer, ASan + UBSan) from its seed corpus.
fuzz-build:
	scripts/install-deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# As long as asked: make fuzz FUZZ_SECONDS=1200. Findings go to build/fuzz/fuzz/artifacts.
fuzz: fuzz-build
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),600) fuzz/run-fuzz build/fuzz

test-fuzz: fuzz-build
	FUZZ_SECONDS=60 fuzz/run-fuzz build/fuzz

# The thumbnail-request benchmarks (release build) and their summary table.
bench-build:
	scripts/install-deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)

bench: bench-build
	build/bench/bench/bench_compose --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# One short pass, so that the benchmarks keep working; no timing is judged.
test-bench: bench-build
	build/bench/bench/bench_compose --benchmark_min_time=0

test: test-native test-sanitize test-windows test-fuzz test-bench

# One thumbnail through the registered library; MPO=, SIZE=, MODE=, OUT= choose.
thumbnail: windows
	MPO="$(MPO)" SIZE="$(SIZE)" MODE="$(MODE)" OUT="$(OUT)" tools/thumbnail

# The tree's one code format (.clang-format), applied in place.
format:
	@command -v clang-format >/dev/null || \
	  { echo "make format: clang-format is missing; install the Debian package clang-format" >&2; exit 1; }
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build
