#!/usr/bin/env bash
# Runs the end-to-end tests with every start of the program under valgrind's
# memcheck, in its own build folder (a plain build: valgrind and the
# sanitizers do not mix). Fails when a test fails or memcheck reports
# anything: an invalid access, a use of uninitialised memory or a leak.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${VALGRIND_BUILD:-build-valgrind}"
bash tools/configure.sh . "$build" -DVARNOSKE_WERROR=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$build" --target varnoske varnoske_e2e_tests

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# Memcheck writes to descriptor 9, which every run inherits: the tests still
# see exactly what the program wrote to standard error, and a run with a
# closed standard output does not get memcheck's log in its place. The
# descriptor is a pipe to a collecting process, so a run under a small
# file-size limit can still write its log.
exec 9> >(cat >"$logs/memcheck.log")
collector=$!
export VARNOSKE_TEST_WRAPPER="valgrind --tool=memcheck --log-fd=9 --error-exitcode=99 --leak-check=full \
--errors-for-leak-kinds=definite,indirect,possible"

status=0
"$build/tests/varnoske_e2e_tests" --gtest_brief=1 || status=$?
exec 9>&-
wait "$collector"

runs=$(grep -c 'ERROR SUMMARY:' "$logs/memcheck.log" || true)
clean=$(grep -c 'ERROR SUMMARY: 0 errors from 0 contexts' "$logs/memcheck.log" || true)
echo "== memcheck: $runs program runs, $((runs - clean)) with errors"
if [ "$runs" -eq 0 ]; then
  echo "== no program run went through valgrind"
  exit 1
fi
if [ "$status" -ne 0 ] || [ "$clean" -ne "$runs" ]; then
  cat "$logs/memcheck.log"
  echo "== valgrind check FAILED"
  exit 1
fi
echo "== valgrind check passed"
