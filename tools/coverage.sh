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
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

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

CXX=clang++ cmake -S . -B "$build" "${generator[@]}" -DVARNOSKE_COVERAGE=ON -DVARNOSKE_WERROR=ON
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
  -show-region-summary=false -show-instantiation-summary=false "$PWD/src"
"$cov" show "${objects[@]}" -instr-profile="$build/coverage.profdata" -format=html \
  -output-dir="$build/html" -show-branches=count -show-line-counts-or-regions \
  -project-title=varnoske "$PWD/src"
echo "coverage: $(wc -l <"$build/profiles.txt") profiles merged; the report by line: $build/html/index.html"
[ "$status" -eq 0 ] || echo "coverage: some tests failed (see above); the figures count the runs that happened" >&2
exit "$status"
