# Wraps the CMake builds. `make demo` builds the translator and runs it on the
# bundled example; `make test` builds and runs every test and check: g++ and
# clang builds, the sanitizer build, the fuzz smoke run, valgrind, the manual
# page, the package and the benchmark smoke run, and the Windows program
# under Wine. `make windows` cross-compiles build-windows/varnoske.exe.
BUILD ?= build
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: demo build test test-gcc test-clang test-sanitize fuzz-smoke valgrind bench-smoke docs-check package-check clean
.PHONY: windows test-windows

demo: build
	cd $(BUILD) && ./varnoske ../examples/blink.inp blink.out
	cat $(BUILD)/BLINK.OUT

build:
	cmake -S . -B $(BUILD) $(GENERATOR)
	cmake --build $(BUILD)

test: test-gcc test-clang test-sanitize fuzz-smoke valgrind docs-check package-check bench-smoke test-windows

test-gcc:
	CXX=g++ cmake -S . -B build-gcc $(GENERATOR) -DVARNOSKE_WERROR=ON
	cmake --build build-gcc
	ctest --test-dir build-gcc --output-on-failure

test-clang:
	CXX=clang++ cmake -S . -B build-clang $(GENERATOR) -DVARNOSKE_WERROR=ON
	cmake --build build-clang
	ctest --test-dir build-clang --output-on-failure

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	CXX=clang++ cmake -S . -B build-asan $(GENERATOR) -DVARNOSKE_WERROR=ON -DVARNOSKE_SANITIZE=ON
	cmake --build build-asan
	ctest --test-dir build-asan --output-on-failure

# The Windows program, cross-compiled with MinGW-w64 (installed when missing);
# its tests run under Wine (tests/windows.sh).
windows:
	bash tests/windows.sh build

test-windows:
	bash tests/windows.sh test

fuzz-smoke:
	bash fuzz/smoke.sh

valgrind:
	bash tests/valgrind.sh

bench-smoke:
	bash bench/smoke.sh

docs-check:
	bash docs/check.sh

package-check:
	bash packaging/check.sh
	bash packaging/check-windows.sh

clean:
	rm -rf build build-*
