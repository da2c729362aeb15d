#!/usr/bin/env bash
# Which lines and branches of src/ the tests run: builds the program and the
# tests with clang's source-based coverage in build-coverage, runs the unit
# and end-to-end suites (every process, the program started by a test
# included, writes a profile of its own, however it ends), merges the
# profiles and prints line and branch coverage for each file of src/; the
# same as HTML, line by line with the counts, in build-coverage/html/.
# A tool for looking, not a gate: no threshold. A failing test is reported
# and the report still made; the exit status is then the tests'.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${COVERAGE_BUILD:-build-coverage}"
# The profile tools must read what this clang's runtime writes: Debian names
# them after the version (llvm-profdata-14), and sometimes also without it.
version="$(clang++ -dumpversion | cut -d. -f1)"
tool() {
  local name
  for name in "$1-$version" "$1"; do
    if command -v "$name" >/dev/null 2>&1; then
      echo "$name"
      return
    fi
  done
  echo "coverage: $1 is missing (Debian package llvm-$version; bash tools/install-missing.sh coverage)" >&2
  exit 1
}
profdata="$(tool llvm-profdata)"
cov="$(tool llvm-cov)"

CXX=clang++ bash tools/configure.sh . "$build" -DVARNOSKE_COVERAGE=ON -DVARNOSKE_WERROR=ON
cmake --build "$build" -j2

profiles="$PWD/$build/profiles"
rm -rf "$profiles" "$build/html"
mkdir -p "$profiles"
status=0
LLVM_PROFILE_FILE="$profiles/%p.profraw" ctest --test-dir "$build" --output-on-failure || status=$?

find "$profiles" -name '*.profraw' >"$build/profiles.txt"
"$profdata" merge -sparse --num-threads=2 --input-files="$build/profiles.txt" -o "$build/coverage.profdata"
objects=("$build/varnoske" -object "$build/tests/varnoske_tests")
"$cov" report "${objects[@]}" -instr-profile="$build/coverage.profdata" \
  -show-region-summary=false -show-instantiation-summary=false -use-color=false "$PWD/src" \
  2>"$build/report-warnings.txt"
# A constexpr function the program only runs while it is compiled (a table
# builder such as PackedName) is in its record as code never run; where a
# unit test calls it at run time, it is counted there, under another record
# of the same name, which llvm-cov calls "mismatched data". Both records
# describe the same lines: the figures above take the unit test's. Any other
# mismatch is named too, so that it is not mistaken for this one.
if grep -q 'mismatched data' "$build/report-warnings.txt"; then
  mismatched="$("$cov" report "${objects[@]}" -instr-profile="$build/coverage.profdata" -dump "$PWD/src" 2>&1 |
    sed -n "s/^hash-mismatch: No profile record found for '\([^']*\)'.*/\1/p" | sort -u)"
  command -v c++filt >/dev/null 2>&1 && mismatched="$(c++filt <<<"$mismatched")"
  echo "coverage: llvm-cov's \"mismatched data\" is two records of one function: ${mismatched//$'\n'/, }" \
    "(CONTRIBUTING.md, Coverage, says why)" >&2
fi
grep -v 'mismatched data' "$build/report-warnings.txt" >&2 || true
"$cov" show "${objects[@]}" -instr-profile="$build/coverage.profdata" -format=html \
  -output-dir="$build/html" -show-branches=count -show-line-counts-or-regions \
  -project-title=varnoske "$PWD/src" 2>"$build/show-warnings.txt"
# (HTML output keeps its colour codes on standard error: dropped here.)
sed 's/\x1b\[[0-9;]*m//g' "$build/show-warnings.txt" | grep -v -e 'mismatched data' -e '^$' >&2 || true
echo "coverage: $(wc -l <"$build/profiles.txt") profiles merged; the report by line: $build/html/index.html"
[ "$status" -eq 0 ] || echo "coverage: some tests failed (see above); the figures count the runs that happened" >&2
exit "$status"
