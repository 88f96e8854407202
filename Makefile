# Set-up commands: `make test` and `make run` (see README.md).
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps test run build-test build-clang build-release fuzz bench clean

deps:
	bash scripts/install-deps.sh

build-test: deps
	@# The test build moved to Ninja: an older build folder made for make is started afresh.
	@if grep -qs '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles' build/test/CMakeCache.txt; then rm -rf build/test; fi
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

# The engine library and the script writer as clang builds them; a test of the test build checks
# that this writer writes the committed scripts.
build-clang: deps
	cmake --preset clang
	cmake --build --preset clang -j $(JOBS)

test: build-test build-clang
	ctest --preset test -j $(JOBS)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Without a display the program runs on a private Xvfb display just long enough for a screenshot.
run: build-release
	@if [ ! -x build/release/app/QuorvelApp ]; then \
		echo "QuorvelApp was not built."; exit 1; \
	elif [ -n "$$DISPLAY" ]; then \
		build/release/app/QuorvelApp; \
	else \
		echo "No display: running QuorvelApp under Xvfb to take a screenshot."; \
		bash scripts/screenshot.sh build/release/app/QuorvelApp build/release/screenshots/QuorvelApp.png; \
	fi

# Runs every libFuzzer target for FUZZ_SECONDS (default 60) each; not part of `make test`.
fuzz: deps
	bash scripts/fuzz.sh

# Timed cases in a Release build; not part of `make test`. BENCH_FILTER narrows the cases.
bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS) --target quorvel_bench
	build/bench/bench/quorvel_bench --benchmark_filter='$(or $(BENCH_FILTER),.)'

clean:
	rm -rf build
