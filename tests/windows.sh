#!/usr/bin/env bash
# The Windows program, built and tested on Debian:
#
#   bash tests/windows.sh build    cross-compiles build-windows/varnoske.exe and
#                                  build-windows/tests/varnoske_tests.exe (MinGW-w64)
#   bash tests/windows.sh test     builds, then runs under Wine the unit tests and
#                                  the end-to-end suite against varnoske.exe
#   bash tests/windows.sh prefix   only prepares the Wine prefix
#
# What is missing (MinGW-w64, Wine, GoogleTest's sources, groff's HTML
# output for the package) is installed with apt-get, as root or through sudo
# (tools/install-missing.sh). Wine keeps its prefix in
# build-windows/wine-prefix; it is created once, before anything is timed.
# The end-to-end suite stays a Linux program (built in build-windows/host)
# and starts varnoske.exe through VARNOSKE_TEST_LAUNCHER (tests/e2e/run_program.h).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-windows

export WINEPREFIX="$PWD/$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install Mono or Gecko
# Wine reads the command line, the names of files and a terminal in the
# locale's character set: UTF-8, as the tests write them.
export LC_ALL=C.UTF-8

install_missing() {
  bash tools/install-missing.sh windows
}

build_windows() {
  install_missing
  bash tools/configure.sh . "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVARNOSKE_WERROR=ON
  cmake --build "$build" -j2
}

# The first start of Wine in a fresh prefix takes several seconds.
prepare_prefix() {
  install_missing
  mkdir -p "$build"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "windows: creating the Wine prefix $build/wine-prefix"
    wineboot --init </dev/null >/dev/null 2>&1 || true
    wineserver --wait
    [ -f "$WINEPREFIX/system.reg" ] || { echo "windows: wine could not create its prefix" >&2; exit 1; }
  fi
}

test_windows() {
  build_windows
  case "$PWD" in
    *[[:space:]]*) echo "windows: the launcher's words are split at blanks; use a path without any" >&2; exit 1 ;;
  esac
  # The end-to-end suite and the Linux program it is built beside.
  bash tools/configure.sh . "$build/host" -DVARNOSKE_WERROR=ON
  cmake --build "$build/host" -j2 --target varnoske_e2e_tests
  prepare_prefix
  wineserver --persistent 2>/dev/null || true  # one server for all the runs below (unless one runs)
  trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT

  local failed=0 start
  # Wine's start now and then meets a randomly placed mapping where its
  # shared data must go, and ends with status 1 before the program begins.
  # Without address randomisation it meets the same layout at every start.
  local launcher="wine"
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    launcher="setarch $(uname -m) -R wine"
  else
    echo "windows: address randomisation stays on (setarch -R is refused here)"
  fi
  echo "windows: unit tests (varnoske_tests.exe under Wine)"
  $launcher "$build/tests/varnoske_tests.exe" --gtest_brief=1 </dev/null || failed=1

  echo "windows: end-to-end tests against varnoske.exe under Wine"
  start=$(date +%s)
  VARNOSKE_TEST_LAUNCHER="$launcher $PWD/$build/varnoske.exe" "$build/host/tests/varnoske_e2e_tests" \
    --gtest_brief=1 </dev/null || failed=1
  echo "windows: the end-to-end suite took $(($(date +%s) - start)) s under Wine"

  if [ "$failed" -ne 0 ]; then
    echo "windows: FAILED" >&2
    exit 1
  fi
  echo "windows: varnoske.exe passes its tests under Wine"
}

case "${1:-test}" in
  build) build_windows ;;
  test) test_windows ;;
  prefix) prepare_prefix ;;
  *) echo "usage: bash tests/windows.sh [build|test|prefix]" >&2; exit 2 ;;
esac
