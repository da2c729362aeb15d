#!/usr/bin/env bash
# Proves that the translator of the working tree gives the same bytes as that
# of an earlier revision: builds REV in a git worktree and the working tree
# beside it (both optimised, in build-compare/), then runs both programs on
# the examples, the fuzz seeds of the source fuzzer and the two benchmark
# sources (fault-free, and a faulty line every 14th), each with and without
# /D, and compares the output file, the console (standard output), standard
# error and the exit status. Each input runs twice more: once with standard
# output and standard error into one file, where their order counts too, and
# once with the console into a pipe.
# Usage: bash bench/compare_with.sh REV
# Settings (environment): COMPARE_LINES lines of each benchmark source
# (1000000), COMPARE_BUILD the build folder (build-compare).
# Exit status: 0 when every stream of every run was the same.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:?usage: compare_with.sh REV}
lines=${COMPARE_LINES:-1000000}
build=${COMPARE_BUILD:-$root/build-compare}

fail() {
  echo "compare: $*" >&2
  exit 1
}

commit=$(git -C "$root" rev-parse --verify "$rev^{commit}") || fail "no revision $rev"
# Builds the program from SOURCE in BUILD; the working tree also builds the generator.
build_program() {
  local source=$1 into=$2 log
  log=$(mktemp)
  if ! { bash "$root/tools/configure.sh" "$source" "$into" -DCMAKE_BUILD_TYPE=Release -DVARNOSKE_TESTS=OFF \
           -DVARNOSKE_BENCH=ON &&
         cmake --build "$into" -j2 --target varnoske varnoske_gen_source; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    fail "cannot build $source"
  fi
  rm -f "$log"
}

mkdir -p "$build"
tree=$build/src-${commit:0:12}
if [[ ! -d $tree ]]; then
  git -C "$root" worktree add --detach "$tree" "$commit" >/dev/null 2>&1 || fail "cannot check out $rev"
fi
build_program "$tree" "$build/old-${commit:0:12}"
build_program "$root" "$build/new"
old=$build/old-${commit:0:12}/varnoske
new=$build/new/varnoske

inputs=$build/inputs
rm -rf "$inputs"
mkdir -p "$inputs"
for file in "$root"/examples/*.inp; do cp "$file" "$inputs/example-$(basename "$file" .inp)"; done
for file in "$root"/fuzz/corpus/translate_source/*; do cp "$file" "$inputs/seed-$(basename "$file")"; done
"$build/new/bench/varnoske_gen_source" --seed 1990 "$lines" "$inputs/bench-clean" >/dev/null
"$build/new/bench/varnoske_gen_source" --seed 1990 --faults-every 14 "$lines" "$inputs/bench-faulty" >/dev/null

# Runs PROGRAM on INPUT in the folder DIR in one way of wiring the streams:
# files (console and standard error apart), joined (both into one file) or
# pipe (the console through a pipe into a file).
run() {
  local program=$1 input=$2 dir=$3 wiring=$4 status=0
  shift 4
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$input" "$dir/SOURCE.INP"
  case $wiring in
    files) (cd "$dir" && "$program" source.inp source.out "$@" </dev/null >console 2>errors) || status=$? ;;
    joined) (cd "$dir" && "$program" source.inp source.out "$@" </dev/null >console 2>&1) || status=$? ;;
    pipe) (cd "$dir" && set -o pipefail && "$program" source.inp source.out "$@" </dev/null 2>errors | cat >console) ||
            status=$? ;;
  esac
  echo "$status" >"$dir/status"
  rm "$dir/SOURCE.INP"
}

runs=0
differences=0
for input in "$inputs"/*; do
  for echo in "" /d; do
    for wiring in files joined pipe; do
      run "$old" "$input" "$build/run-old" "$wiring" $echo
      run "$new" "$input" "$build/run-new" "$wiring" $echo
      runs=$((runs + 1))
      if ! diff -r "$build/run-old" "$build/run-new" >/dev/null; then
        differences=$((differences + 1))
        echo "differs: $(basename "$input") ${echo:-(no /D)} $wiring:" >&2
        diff -rq "$build/run-old" "$build/run-new" >&2 || true
      fi
    done
  done
done
rm -rf "$build/run-old" "$build/run-new"
count=$(ls "$inputs" | wc -l)
if ((differences > 0)); then
  fail "$differences of $runs runs differ from $rev"
fi
echo "compare: $runs runs on $count inputs ($lines-line benchmark sources): output, console, standard error" \
  "and exit status the same as $rev (${commit:0:12})"
