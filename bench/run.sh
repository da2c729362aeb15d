#!/usr/bin/env bash
# The full benchmark. Builds an optimised translator with the benchmark tools,
# generates a large source, checks that the translator handles it, then times
# side by side, in several interleaved repetitions:
#   varnoske      the translator (without /D), console to /dev/null;
#   I/O floor     the same read-cut-write loop with the translation left out;
#   cat           cat of the same file to /dev/null, for scale.
# It prints the median time and throughput of each, the throughput ratios
# varnoske/floor and varnoske/cat (medians of the ratios within each
# repetition, so that a drift of the machine's speed cancels out), and the
# peak resident memory of varnoske for a small and for the large source.
#
# Settings (environment):
#   BENCH_LINES        lines of the large source        (1000000)
#   BENCH_SMALL_LINES  lines of the small source        (10000)
#   BENCH_REPS         timed repetitions                (7)
#   BENCH_SEED         seed of the source generator     (1990)
#   BENCH_BUILD        build folder                     (build-bench-release)
#   BENCH_MICRO        1: also run the hot-routine micro-benchmarks
# Exit status: 0 when everything ran and the translator's output checked out;
# the goals are reported, never enforced, as timings are noisy.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
lines=${BENCH_LINES:-1000000}
small_lines=${BENCH_SMALL_LINES:-10000}
reps=${BENCH_REPS:-7}
seed=${BENCH_SEED:-1990}
build=${BENCH_BUILD:-$root/build-bench-release}
fault_every=10000

fail() {
  echo "bench: $*" >&2
  exit 1
}

# --- Build ------------------------------------------------------------------

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
         "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DVARNOSKE_BENCH=ON -DVARNOSKE_TESTS=OFF &&
       cmake --build "$build"; } >"$log" 2>&1; then
  cat "$log" >&2
  fail "build failed"
fi

varnoske=$build/varnoske
floor=$build/bench/varnoske_io_floor
gen=$build/bench/varnoske_gen_source
timed=$build/bench/varnoske_run_timed
work=$build/bench-run
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# --- Sources ------------------------------------------------------------------

# Generates FILE with N lines; prints the expected number of faults.
generate() {
  local n=$1 file=$2 report
  report=$("$gen" --seed "$seed" --faults-every "$fault_every" "$n" "$file") || fail "generator failed"
  set -- $report
  [[ $1 == lines && $2 == "$n" && $3 == faults ]] || fail "generator report: $report"
  echo "$4"
}

big_faults=$(generate "$lines" BIG.INP)
small_faults=$(generate "$small_lines" SMALL.INP)
bytes=$(stat -c %s BIG.INP)

# --- Checks -------------------------------------------------------------------

# Runs the translator once on NAME.INP and checks its summary and output.
check_translation() {
  local name=$1 n=$2 faults=$3 result status summary
  # The program upper-cases the names it is given and finds files ignoring case.
  result=$("$timed" --stdout "$name.console" -- "$varnoske" "${name,,}.inp" "${name,,}.out") ||
    fail "cannot run varnoske"
  set -- $result
  status=$5
  [[ $status == 0 ]] || fail "varnoske exited with $status on $name.INP"
  summary=$(tail -n 1 "$name.console")
  [[ $summary == "Source lines / errors: $n / $faults" ]] ||
    fail "varnoske on $name.INP: '$summary', expected $n lines and $faults errors"
  [[ -s $name.OUT ]] || fail "varnoske wrote no $name.OUT"
  head -c 15 "$name.OUT" | cmp -s - <(printf '\t.PROC\tTLCS42\r\n') || fail "$name.OUT lacks the header line"
}

check_translation BIG "$lines" "$big_faults"
check_translation SMALL "$small_lines" "$small_faults"

"$timed" -- "$floor" BIG.INP FLOOR.OUT >/dev/null || fail "cannot run the I/O floor"
{ printf '\t.PROC\tTLCS42\r\n'; cat BIG.INP; } | cmp -s - FLOOR.OUT ||
  fail "the I/O floor did not copy the source line for line"

# --- Timing -------------------------------------------------------------------

# Prints wall seconds and peak RSS (KiB) of one run; fails unless it exits 0.
time_run() {
  local result
  result=$("$timed" -- "$@") || fail "cannot run $1"
  set -- $result
  [[ $5 == 0 ]] || fail "a timed run exited with $5"
  echo "$1 $4"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

programs=(varnoske echo floor cat)
run_program() {
  case $1 in
    varnoske) time_run "$varnoske" big.inp big.out ;;
    echo) time_run "$varnoske" big.inp big.out /d ;;  # a console write for every line
    floor) time_run "$floor" BIG.INP FLOOR.OUT ;;
    cat) time_run cat BIG.INP ;;
  esac
}

for p in "${programs[@]}"; do run_program "$p" >/dev/null; done  # warm-up

declare -A seconds
rss_big=()
rss_small=()
ratio_floor=()
ratio_cat=()
ratio_echo=()
for ((r = 0; r < reps; r++)); do
  # The order turns with every repetition, so that none always runs first.
  for ((i = 0; i < ${#programs[@]}; i++)); do
    p=${programs[(i + r) % ${#programs[@]}]}
    out=$(run_program "$p")
    set -- $out
    seconds[$p,$r]=$1
    [[ $p == varnoske ]] && rss_big+=("$2")
  done
  out=$(time_run "$varnoske" small.inp small.out)
  set -- $out
  rss_small+=("$2")
  ratio_floor+=("$(awk -v f="${seconds[floor,$r]}" -v v="${seconds[varnoske,$r]}" 'BEGIN { print f / v }')")
  ratio_cat+=("$(awk -v c="${seconds[cat,$r]}" -v v="${seconds[varnoske,$r]}" 'BEGIN { print c / v }')")
  ratio_echo+=("$(awk -v e="${seconds[echo,$r]}" -v v="${seconds[varnoske,$r]}" 'BEGIN { print e / v }')")
done

# --- Report -------------------------------------------------------------------

printf 'source: %d lines, %d bytes (seed %d, %d faulty lines); %d repetitions, medians\n' \
  "$lines" "$bytes" "$seed" "$big_faults" "$reps"
printf '%-10s %10s %10s\n' program seconds MB/s
for p in "${programs[@]}"; do
  s=$(for ((r = 0; r < reps; r++)); do echo "${seconds[$p,$r]}"; done | median)
  printf '%-10s %10.4f %10.1f\n' "$p" "$s" "$(awk -v b="$bytes" -v s="$s" 'BEGIN { print b / 1e6 / s }')"
done
rf=$(printf '%s\n' "${ratio_floor[@]}" | median)
rc=$(printf '%s\n' "${ratio_cat[@]}" | median)
printf 'throughput ratio varnoske/floor: %.3f (goal >= 0.5: %s)\n' "$rf" \
  "$(awk -v r="$rf" 'BEGIN { print (r >= 0.5) ? "met" : "not met" }')"
printf 'throughput ratio varnoske/cat:   %.3f\n' "$rc"
re=$(printf '%s\n' "${ratio_echo[@]}" | median)
printf 'time with /D (console to /dev/null) over time without: %.3f\n' "$re"
ms=$(printf '%s\n' "${rss_small[@]}" | median)
mb=$(printf '%s\n' "${rss_big[@]}" | median)
growth=$(awk -v s="$ms" -v b="$mb" 'BEGIN { print (b - s) * 100 / s }')
printf 'peak RSS of varnoske: %d KiB for %d lines, %d KiB for %d lines: %+.1f%% (goal within 5%%: %s)\n' \
  "$ms" "$small_lines" "$mb" "$lines" "$growth" \
  "$(awk -v g="$growth" 'BEGIN { print (g <= 5 && g >= -5) ? "met" : "not met" }')"

if [[ ${BENCH_MICRO:-0} == 1 ]]; then
  "$build/bench/varnoske_hot_routines"
fi
