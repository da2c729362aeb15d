#!/usr/bin/env bash
# Installs the Debian packages that the builds and checks need and the
# machine lacks, with apt-get, as root or through sudo, without a question:
#
#   bash tools/install-missing.sh [--check] [GROUP...]
#
#   build     CMake, Ninja, g++, clang and GoogleTest (the test builds)
#   docs      groff and man (the manual page's check)
#   package   dpkg-dev, man, file and lintian (the .deb's check)
#   fuzz      clang's runtimes: libFuzzer and the sanitizers
#   valgrind  valgrind
#   bench     Google Benchmark
#   web       emscripten, Chromium, Firefox ESR, WebKitGTK's WebDriver (with
#             its MiniBrowser), Xvfb, Node.js and npm (the browser page and
#             its tests in three engines)
#   windows   MinGW-w64, Wine, GoogleTest's sources and groff's HTML
#             output (the Windows program and its ZIP)
#   format    clang-format (the layout of the C++ files)
#   lint      Node.js and npm (ESLint over the page's modules)
#   coverage  clang's profile runtime, llvm-profdata and llvm-cov of the
#             same version (make coverage)
#   mutants   Python 3 (make mutants)
#
# No GROUP means all of them but coverage and mutants: what make test needs. With --check nothing is
# installed: the missing packages are listed, and the exit status is 1 when
# there are any. Without root and without sudo the script names the missing
# packages and the command that installs them, and fails.
set -euo pipefail

check_only=0
if [ "${1:-}" = --check ]; then
  check_only=1
  shift
fi
all=(build format lint docs package fuzz valgrind bench web windows)
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=("${all[@]}")
known=("${all[@]}" coverage mutants)

need=()  # installed with what they recommend
lean=()  # installed without it
have() { command -v "$1" >/dev/null 2>&1; }

for group in "${groups[@]}"; do
  case $group in
    build)
      have cmake || need+=(cmake)
      have ninja || need+=(ninja-build)
      have g++ || need+=(g++)
      have clang++ || need+=(clang)
      [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
      ;;
    format)
      have clang-format || need+=(clang-format)
      ;;
    lint)
      have node || need+=(nodejs)
      have npm || need+=(npm)
      ;;
    docs)
      have groff || need+=(groff-base)
      have man || need+=(man-db)
      ;;
    package)
      have dpkg-shlibdeps || need+=(dpkg-dev)
      have man || need+=(man-db)
      have file || need+=(file)
      have lintian || need+=(lintian)
      ;;
    fuzz)
      # The runtimes sit in clang's own folder; Debian's libclang-rt-dev
      # brings them for the default clang.
      if ! have clang++; then
        need+=(clang libclang-rt-dev)
      else
        [ -e "$(clang++ -print-runtime-dir)/libclang_rt.fuzzer-$(uname -m).a" ] || need+=(libclang-rt-dev)
      fi
      ;;
    valgrind)
      have valgrind || need+=(valgrind)
      ;;
    bench)
      [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
      ;;
    web)
      # make web then installs the page's editor (CodeMirror) and its
      # bundler (esbuild) with npm ci from web/package-lock.json, and make
      # web-native playwright-core, puppeteer-core and selenium-webdriver
      # from web/test's; the tests drive Debian's Chromium, Firefox ESR and
      # WebKitGTK's MiniBrowser (on a virtual display), no browser is
      # downloaded.
      have em++ || need+=(emscripten)
      [ -x /usr/bin/chromium ] || need+=(chromium)
      [ -x /usr/bin/firefox-esr ] || need+=(firefox-esr)
      have WebKitWebDriver || need+=(webkit2gtk-driver)
      have Xvfb || need+=(xvfb)
      have node || need+=(nodejs)
      have npm || need+=(npm)
      ;;
    windows)
      have x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64-posix)
      [ -x /usr/lib/wine/wine64 ] || need+=(wine64)
      have wine || need+=(wine)
      [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
      # groff-base has no HTML device; groff has, and recommends a desktop.
      echo | groff -Thtml >/dev/null 2>&1 || lean+=(groff)
      ;;
    coverage)
      # The profile runtime sits beside the sanitizers'; the tools that read
      # what it writes carry clang's version in their names.
      if ! have clang++; then
        need+=(clang libclang-rt-dev llvm)
      else
        version="$(clang++ -dumpversion | cut -d. -f1)"
        [ -e "$(clang++ -print-runtime-dir)/libclang_rt.profile-$(uname -m).a" ] || need+=(libclang-rt-dev)
        { have "llvm-profdata-$version" || have llvm-profdata; } || need+=("llvm-$version")
        { have "llvm-cov-$version" || have llvm-cov; } || need+=("llvm-$version")
      fi
      ;;
    mutants)
      have python3 || need+=(python3)
      ;;
    *)
      echo "install-missing: no group '$group' (groups: ${known[*]})" >&2
      exit 2
      ;;
  esac
done

# Each package once, in the order first named.
dedup() { printf '%s\n' "$@" | awk 'NF && !seen[$0]++'; }
mapfile -t need < <(dedup "${need[@]+"${need[@]}"}")
mapfile -t lean < <(dedup "${lean[@]+"${lean[@]}"}")
missing="${need[*]} ${lean[*]}"
missing="${missing# }"
missing="${missing% }"

if [ -z "$missing" ]; then
  [ "$check_only" -eq 0 ] || echo "install-missing: nothing missing for ${groups[*]}"
  exit 0
fi
if [ "$check_only" -eq 1 ]; then
  echo "install-missing: missing for ${groups[*]}: $missing"
  exit 1
fi

# Another apt-get at work holds the lock; wait for it rather than fail.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
if [ "$(id -u)" -ne 0 ]; then
  # sudo -n never waits for a password that no one can type.
  if have sudo && sudo -n true 2>/dev/null; then
    apt=(sudo -n "${apt[@]}")
  elif have sudo && [ -t 0 ]; then
    apt=(sudo "${apt[@]}")
  else
    echo "install-missing: missing: $missing" >&2
    echo "install-missing: these need root; run as root: apt-get install $missing" >&2
    exit 1
  fi
fi

echo "install-missing: installing $missing"
"${apt[@]}" update -qq </dev/null
[ ${#need[@]} -eq 0 ] || "${apt[@]}" install -y -qq "${need[@]}" </dev/null
[ ${#lean[@]} -eq 0 ] || "${apt[@]}" install -y -qq --no-install-recommends "${lean[@]}" </dev/null
