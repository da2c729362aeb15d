# Wraps the CMake builds. `make demo` builds the translator and runs it on the
# bundled example; `make test` builds and runs every test.
BUILD ?= build
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: demo build test test-gcc test-clang clean

demo: build
	cd $(BUILD) && ./varnoske ../examples/blink.inp blink.out
	cat $(BUILD)/BLINK.OUT

build:
	cmake -S . -B $(BUILD) $(GENERATOR)
	cmake --build $(BUILD)

test: test-gcc test-clang

test-gcc:
	CXX=g++ cmake -S . -B build-gcc $(GENERATOR) -DVARNOSKE_WERROR=ON
	cmake --build build-gcc
	ctest --test-dir build-gcc --output-on-failure

test-clang:
	CXX=clang++ cmake -S . -B build-clang $(GENERATOR) -DVARNOSKE_WERROR=ON
	cmake --build build-clang
	ctest --test-dir build-clang --output-on-failure

clean:
	rm -rf build build-*
