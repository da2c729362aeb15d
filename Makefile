# Wraps the CMake builds. `make demo` builds the optimised translator alone
# (build-demo, no tests) and runs it on the bundled example; `make test` first
# installs the Debian packages its checks need and the machine lacks
# (tools/install-missing.sh), then builds and runs every test and check: the
# layers of the includes, the layout of the C++ files and ESLint over the
# page's modules, g++ and clang builds, the sanitizer build, the fuzz smoke
# run, valgrind, the manual page, the packages, the benchmark smoke run, the
# browser page's tests in Chromium, Firefox and WebKit, and the Windows
# program under Wine. `make coverage`
# measures which lines and branches the tests run, `make mutants` which
# changes of the code they catch. `make web` builds the browser page,
# build-web/varnoske.html; `make windows` cross-compiles build-windows/varnoske.exe.
BUILD ?= build
# Every build folder is configured through one script, which chooses the generator.
CONFIGURE := bash tools/configure.sh
INSTALL_MISSING := bash tools/install-missing.sh
CHECKS := layers-check format-check lint test-gcc test-clang test-sanitize fuzz-smoke valgrind docs-check package-check bench-smoke web-unit web-test test-windows
# Debian's emscripten finds its JavaScript parts through NODE_PATH.
EMSCRIPTEN_NODE_PATH ?= /usr/share/nodejs

.PHONY: demo build tools test layers-check test-gcc test-clang test-sanitize fuzz-smoke valgrind bench-smoke docs-check package-check \
	web web-native web-unit web-test web-test-chromium web-test-firefox web-test-webkit web-screenshot clean
.PHONY: windows test-windows coverage mutants mutants-selftest format-check lint

# Only the program, optimised: no tests, no tools installed.
demo:
	$(CONFIGURE) . build-demo -DCMAKE_BUILD_TYPE=Release -DVARNOSKE_TESTS=OFF
	cmake --build build-demo --target varnoske
	cd build-demo && ./varnoske ../examples/blink.inp blink.out
	cat build-demo/BLINK.OUT

# The program, the library and the tests (RelWithDebInfo) in $(BUILD).
build:
	$(CONFIGURE) . $(BUILD)
	cmake --build $(BUILD)

# Everything the checks need, with apt-get (root or sudo), in one go.
tools:
	$(INSTALL_MISSING)

# The checks run in a make of their own, which sees the tools just installed.
test: tools
	$(MAKE) --no-print-directory $(CHECKS)

# Every include of src/ points down the layers of the core (tools/check-layers.sh).
layers-check:
	bash tools/check-layers.sh

test-gcc:
	$(INSTALL_MISSING) build
	CXX=g++ $(CONFIGURE) . build-gcc -DVARNOSKE_WERROR=ON
	cmake --build build-gcc
	ctest --test-dir build-gcc --output-on-failure

test-clang:
	$(INSTALL_MISSING) build
	CXX=clang++ $(CONFIGURE) . build-clang -DVARNOSKE_WERROR=ON
	cmake --build build-clang
	ctest --test-dir build-clang --output-on-failure

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(INSTALL_MISSING) build fuzz
	CXX=clang++ $(CONFIGURE) . build-asan -DVARNOSKE_WERROR=ON -DVARNOSKE_SANITIZE=ON
	cmake --build build-asan
	ctest --test-dir build-asan --output-on-failure

# The Windows program, cross-compiled with MinGW-w64 (installed when missing);
# its tests run under Wine (tests/windows.sh).
windows:
	bash tests/windows.sh build

test-windows:
	bash tests/windows.sh test

fuzz-smoke:
	$(INSTALL_MISSING) build fuzz
	bash fuzz/smoke.sh

# Line and branch coverage of src/ under the unit and end-to-end tests
# (clang's source-based coverage, build-coverage; HTML in build-coverage/html).
# For looking, not a gate: not part of make test.
coverage:
	$(INSTALL_MISSING) build coverage
	bash tools/coverage.sh

# The mutation report of src/ (tools/mutants.py): MUTANTS one-point changes
# of the code, spread over its files by MUTANTS_SEED, each built in its own
# copy of one build folder (build-mutants) and run against ctest; caught,
# survived or not compiled, a table per file and every survivor with its
# place. MUTANTS_JOBS builds and tests at a time, MUTANTS_TIMEOUT seconds
# at most per test. For looking, not a gate: not part of make test, nor is
# the tool's own test (mutants-selftest, a tiny project of its own).
MUTANTS ?= 30
MUTANTS_SEED ?= 1
MUTANTS_JOBS ?= 2
MUTANTS_TIMEOUT ?= 60
mutants:
	$(INSTALL_MISSING) build mutants
	python3 tools/mutants.py --count $(MUTANTS) --seed $(MUTANTS_SEED) --jobs $(MUTANTS_JOBS) --timeout $(MUTANTS_TIMEOUT)

mutants-selftest:
	$(INSTALL_MISSING) build mutants
	python3 tools/test_mutants.py

valgrind:
	$(INSTALL_MISSING) build valgrind
	bash tests/valgrind.sh

bench-smoke:
	$(INSTALL_MISSING) build bench
	bash bench/smoke.sh

docs-check:
	$(INSTALL_MISSING) build docs
	bash docs/check.sh

package-check:
	$(INSTALL_MISSING) build package windows
	bash packaging/check.sh
	bash packaging/check-windows.sh

# The layout of the C++ files of src/, tests/, fuzz/, bench/ and web/ against
# .clang-format; nothing is changed (clang-format -i on the same files does).
FORMAT_FILES = $(shell find src tests fuzz bench -name '*.cpp' -o -name '*.h') $(wildcard web/*.cpp docs/*.cpp)
format-check:
	$(INSTALL_MISSING) format
	clang-format --dry-run -Werror $(FORMAT_FILES)

# The page's own modules and build_page.js through ESLint (web/eslint.config.js),
# installed with the page's packages by npm ci from web/package-lock.json.
WEB_PACKAGES = cd web && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --ignore-scripts --no-audit --no-fund; }
lint:
	$(INSTALL_MISSING) lint
	$(WEB_PACKAGES)
	cd web && npm run lint

# The browser page: varnoske_core compiled with em++ (Debian's emscripten),
# put together with its modules and CodeMirror (bundled by esbuild; both
# installed with npm ci from web/package-lock.json, no install scripts run:
# esbuild comes as its ready binary package) into one self-contained
# file, build-web/varnoske.html.
web:
	$(INSTALL_MISSING) build web
	$(WEB_PACKAGES)
	NODE_PATH=$(EMSCRIPTEN_NODE_PATH) emcmake $(CONFIGURE) . build-web -DCMAKE_BUILD_TYPE=Release \
	  -DVARNOSKE_TESTS=OFF -DVARNOSKE_WEB=ON -DVARNOSKE_WERROR=ON
	NODE_PATH=$(EMSCRIPTEN_NODE_PATH) cmake --build build-web --target varnoske_page -j2

# The page in headless Chromium (playwright-core from web/test's lock file),
# compared with the native program built beside it in build-web-native.
web-native:
	$(INSTALL_MISSING) build bench web
	$(CONFIGURE) . build-web-native -DVARNOSKE_TESTS=OFF \
	  -DVARNOSKE_BENCH=ON -DVARNOSKE_WERROR=ON
	cmake --build build-web-native --target varnoske varnoske_gen_source -j2
	cd web/test && npm ci --no-audit --no-fund

# The page's pure modules under plain node (web/test/*.unit.test.mjs, which
# import them from web/src): no build and no browser, seconds. They need the
# page's npm packages (fflate). web/package.json names no module type, so
# node would warn of each module that it reads it as one: that warning is
# left out.
WEB_UNIT_TESTS = $(notdir $(wildcard web/test/*.unit.test.mjs))
web-unit:
	$(INSTALL_MISSING) lint
	$(WEB_PACKAGES)
	cd web/test && node --disable-warning=MODULE_TYPELESS_PACKAGE_JSON --test $(WEB_UNIT_TESTS)

# The page tests in three engines, one after another: every browser test
# file of web/test in Chromium (each *.test.mjs but engines.test.mjs and the
# unit files: a file a feature, each in a process with a browser of its
# own, one file at a time), then engines.test.mjs in Firefox ESR
# (puppeteer-core) and in WebKitGTK (selenium-webdriver; MiniBrowser on an
# Xvfb display of its own, ended with it). web-test-ENGINE runs one engine
# alone. A stuck engine is stopped after ENGINE_TIMEOUT seconds (its
# processes ended with it).
WEB_BROWSER_TESTS = $(filter-out engines.test.mjs $(WEB_UNIT_TESTS),$(notdir $(wildcard web/test/*.test.mjs)))
chromium_test = cd web/test && node --test --test-concurrency=1 $(1)
ENGINE_TIMEOUT ?= 900
engine_test = cd web/test && VARNOSKE_ENGINE=$(1) timeout --kill-after=30 $(ENGINE_TIMEOUT) node engines.test.mjs
web-test: web web-native
	$(call chromium_test,$(WEB_BROWSER_TESTS))
	$(call engine_test,firefox)
	$(call engine_test,webkit)

web-test-chromium: web web-native
	$(call chromium_test,$(WEB_BROWSER_TESTS))

web-test-firefox: web web-native
	$(call engine_test,firefox)

web-test-webkit: web web-native
	$(call engine_test,webkit)

# Takes the README's picture of the page anew: docs/playground.png, from the
# test named "screenshot ...", in whichever browser test file holds it.
web-screenshot: web web-native
	cd web/test && file=$$(grep -l "test('screenshot" $(WEB_BROWSER_TESTS)) && \
	  VARNOSKE_SCREENSHOT=docs/playground.png node --test --test-name-pattern=screenshot $$file

clean:
	rm -rf build build-*
