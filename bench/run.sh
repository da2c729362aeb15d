#!/usr/bin/env bash
# The full benchmark. Builds an optimised translator with the benchmark tools,
# generates two large sources (one fault-free, one with a faulty line every
# 14th line) and a small one of each kind, checks that the translator handles
# them, counts the write calls of a run on each, then times side by side, in
# several interleaved repetitions:
#   clean, faulty   the translator (without /D) on each source, console and
#                   standard error into two regular files;
#   faulty-joined   the same on the faulty source with both streams into one
#                   regular file (`> log 2>&1`);
#   copy-clean,     the minimal line copier (line_copier.cpp) on each source:
#   copy-faulty     the least any line translator does, sharing no code with it;
#   floor           the translator's own read-cut-write loop with the
#                   translation left out (io_floor.cpp), on the clean source;
#   cat             cat of the clean source to /dev/null, for scale;
#   pipe, pipe-echo the translator on the clean source with its console into a
#                   pipe, without and with /D.
# It prints the median time and throughput of each, the speed ratios to the
# copier and to the floor, the ratio of one file for both streams to two
# files on the faulty source, the ratio of /D to no /D through the pipe
# (medians of the ratios within each repetition, so that a drift of the
# machine's speed cancels out), the write calls, and the peak resident memory
# for the small and the large sources.
#
# Settings (environment):
#   BENCH_LINES        lines of the large sources       (1000000)
#   BENCH_SMALL_LINES  lines of the small sources       (10000)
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
fault_every=14

fail() {
  echo "bench: $*" >&2
  exit 1
}

# --- Build ------------------------------------------------------------------

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { bash "$root/tools/configure.sh" "$root" "$build" -DCMAKE_BUILD_TYPE=Release \
         "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DVARNOSKE_BENCH=ON -DVARNOSKE_TESTS=OFF &&
       cmake --build "$build" -j2; } >"$log" 2>&1; then
  cat "$log" >&2
  fail "build failed"
fi

varnoske=$build/varnoske
floor=$build/bench/varnoske_io_floor
copier=$build/bench/varnoske_line_copier
gen=$build/bench/varnoske_gen_source
timed=$build/bench/varnoske_run_timed
work=$build/bench-run
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# --- Sources ------------------------------------------------------------------

# Generates FILE with N lines, a faulty line every K-th (0: none); prints the
# number of faulty lines.
generate() {
  local n=$1 every=$2 file=$3 report
  report=$("$gen" --seed "$seed" --faults-every "$every" "$n" "$file") || fail "generator failed"
  set -- $report
  [[ $1 == lines && $2 == "$n" && $3 == faults ]] || fail "generator report: $report"
  echo "$4"
}

clean_faults=$(generate "$lines" 0 CLEAN.INP)
faulty_faults=$(generate "$lines" "$fault_every" FAULTY.INP)
small_clean_faults=$(generate "$small_lines" 0 SCLEAN.INP)
small_faulty_faults=$(generate "$small_lines" "$fault_every" SFAULTY.INP)
clean_bytes=$(stat -c %s CLEAN.INP)
faulty_bytes=$(stat -c %s FAULTY.INP)
[[ $clean_faults == 0 && $small_clean_faults == 0 ]] || fail "the fault-free source has faults"

# --- Checks -------------------------------------------------------------------

# Runs the translator once on NAME.INP and checks its summary, its output and
# its error lines on standard error (one for every faulty line).
check_translation() {
  local name=$1 n=$2 faults=$3 result status summary
  # The program upper-cases the names it is given and finds files ignoring case.
  result=$("$timed" --stdout "$name.console" --stderr "$name.errors" -- "$varnoske" "${name,,}.inp" "${name,,}.out") ||
    fail "cannot run varnoske"
  set -- $result
  status=$5
  [[ $status == 0 ]] || fail "varnoske exited with $status on $name.INP"
  summary=$(tail -n 1 "$name.console")
  [[ $summary == "Source lines / errors: $n / $faults" ]] ||
    fail "varnoske on $name.INP: '$summary', expected $n lines and $faults errors"
  [[ $(grep -c ': error: ' "$name.errors") == "$faults" ]] || fail "varnoske on $name.INP: not $faults error lines"
  [[ -s $name.OUT ]] || fail "varnoske wrote no $name.OUT"
  head -c 15 "$name.OUT" | cmp -s - <(printf '\t.PROC\tTLCS42\r\n') || fail "$name.OUT lacks the header line"
}

check_translation CLEAN "$lines" 0
check_translation FAULTY "$lines" "$faulty_faults"
check_translation SCLEAN "$small_lines" 0
check_translation SFAULTY "$small_lines" "$small_faulty_faults"
# Both streams into one file: every report is followed by its error line.
"$timed" --stdout FAULTY.log --joined -- "$varnoske" faulty.inp faulty.out >/dev/null || fail "cannot run varnoske"
[[ $(grep -E -A1 '\^ [0-9]+$' FAULTY.log | grep -c ': error: ') == "$faulty_faults" ]] ||
  fail "varnoske with both streams in one file: not every report followed by its error line"

"$timed" -- "$floor" CLEAN.INP FLOOR.OUT >/dev/null || fail "cannot run the I/O floor"
{ printf '\t.PROC\tTLCS42\r\n'; cat CLEAN.INP; } | cmp -s - FLOOR.OUT ||
  fail "the I/O floor did not copy the source line for line"
for name in CLEAN FAULTY; do
  "$timed" -- "$copier" $name.INP COPY.OUT >/dev/null || fail "cannot run the line copier"
  cmp -s $name.INP COPY.OUT || fail "the line copier did not copy $name.INP line for line"
done

# --- Write calls --------------------------------------------------------------

# strace counts the calls; it is installed when missing, where that is allowed.
if ! command -v strace >/dev/null 2>&1; then
  sudo=()
  [[ $(id -u) == 0 ]] || sudo=(sudo -n)
  { "${sudo[@]}" apt-get install -y -qq strace </dev/null || true; } >/dev/null 2>&1
fi

# Prints the write calls of one translator run on NAME.INP, standard output
# and standard error into two regular files; "n/a" without a working strace.
count_writes() {
  local name=$1 calls
  if ! command -v strace >/dev/null 2>&1 ||
     ! strace -f -c -e trace=write -o "$name.strace" -- "$varnoske" "${name,,}.inp" "${name,,}.out" \
         </dev/null >"$name.console" 2>"$name.errors"; then
    echo n/a
    return
  fi
  calls=$(awk '$NF == "write" { print $4 }' "$name.strace")
  echo "${calls:-0}"
}

# The fewest write calls 64 KiB blocks allow for what a run on NAME.INP
# wrote: its output, its console and its standard error.
least_writes() {
  local name=$1 total=0 size
  for file in "$name.OUT" "$name.console" "$name.errors"; do
    size=$(stat -c %s "$file")
    total=$((total + (size + 65535) / 65536))
  done
  echo "$total"
}

writes_clean=$(count_writes CLEAN)
writes_faulty=$(count_writes FAULTY)
least_clean=$(least_writes CLEAN)
least_faulty=$(least_writes FAULTY)

# --- Timing -------------------------------------------------------------------

# Prints wall seconds and peak RSS (KiB) of one run; fails unless it exits 0.
# The options before "--" go to varnoske_run_timed.
time_run() {
  local result
  result=$("$timed" "$@") || fail "cannot run $*"
  set -- $result
  [[ $5 == 0 ]] || fail "a timed run exited with $5"
  echo "$1 $4"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

programs=(clean faulty faulty-joined copy-clean copy-faulty floor cat pipe pipe-echo)
run_program() {
  case $1 in
    clean) time_run --stdout clean.console --stderr clean.errors -- "$varnoske" clean.inp clean.out ;;
    faulty) time_run --stdout faulty.console --stderr faulty.errors -- "$varnoske" faulty.inp faulty.out ;;
    faulty-joined) time_run --stdout faulty.log --joined -- "$varnoske" faulty.inp faulty.out ;;
    copy-clean) time_run -- "$copier" CLEAN.INP COPY.OUT ;;
    copy-faulty) time_run -- "$copier" FAULTY.INP COPY.OUT ;;
    floor) time_run -- "$floor" CLEAN.INP FLOOR.OUT ;;
    cat) time_run -- cat CLEAN.INP ;;
    pipe) time_run --pipe --stderr pipe.errors -- "$varnoske" clean.inp pipe.out ;;
    pipe-echo) time_run --pipe --stderr pipe.errors -- "$varnoske" clean.inp pipe.out /d ;;
  esac
}

for p in "${programs[@]}"; do run_program "$p" >/dev/null; done  # warm-up

# The ratio of two programs' times in repetition r: how fast the second runs
# compared with the first.
ratio() { awk -v a="${seconds[$1,$3]}" -v b="${seconds[$2,$3]}" 'BEGIN { print a / b }'; }

declare -A seconds
rss_clean=() rss_faulty=() rss_small_clean=() rss_small_faulty=()
ratio_copy_clean=() ratio_copy_faulty=() ratio_floor=() ratio_cat=() ratio_pipe=() ratio_joined=()
for ((r = 0; r < reps; r++)); do
  # The order turns with every repetition, so that none always runs first.
  for ((i = 0; i < ${#programs[@]}; i++)); do
    p=${programs[(i + r) % ${#programs[@]}]}
    out=$(run_program "$p")
    set -- $out
    seconds[$p,$r]=$1
    [[ $p == clean ]] && rss_clean+=("$2")
    [[ $p == faulty ]] && rss_faulty+=("$2")
  done
  out=$(time_run --stdout sclean.console -- "$varnoske" sclean.inp sclean.out)
  set -- $out
  rss_small_clean+=("$2")
  out=$(time_run --stdout sfaulty.console --stderr sfaulty.errors -- "$varnoske" sfaulty.inp sfaulty.out)
  set -- $out
  rss_small_faulty+=("$2")
  ratio_copy_clean+=("$(ratio copy-clean clean "$r")")
  ratio_copy_faulty+=("$(ratio copy-faulty faulty "$r")")
  ratio_floor+=("$(ratio floor clean "$r")")
  ratio_cat+=("$(ratio cat clean "$r")")
  ratio_pipe+=("$(ratio pipe-echo pipe "$r")")
  ratio_joined+=("$(ratio faulty-joined faulty "$r")")
done

# --- Report -------------------------------------------------------------------

verdict() { awk -v v="$1" -v op="$2" -v g="$3" 'BEGIN { ok = op == ">=" ? v >= g : op == "<=" ? v <= g : v < g; print ok ? "met" : "not met" }'; }

printf 'sources: %d lines each (seed %d); clean %d bytes, faulty %d bytes with %d faulty lines (every %dth)\n' \
  "$lines" "$seed" "$clean_bytes" "$faulty_bytes" "$faulty_faults" "$fault_every"
printf '%d repetitions, medians\n' "$reps"
printf '%-12s %10s %10s\n' program seconds MB/s
for p in "${programs[@]}"; do
  s=$(for ((r = 0; r < reps; r++)); do echo "${seconds[$p,$r]}"; done | median)
  b=$clean_bytes
  [[ $p == *faulty ]] && b=$faulty_bytes
  printf '%-12s %10.4f %10.1f\n' "$p" "$s" "$(awk -v b="$b" -v s="$s" 'BEGIN { print b / 1e6 / s }')"
done
rcc=$(printf '%s\n' "${ratio_copy_clean[@]}" | median)
rcf=$(printf '%s\n' "${ratio_copy_faulty[@]}" | median)
printf 'speed ratio varnoske/copier, clean:  %.3f (goal >= 0.3: %s; aim 0.5: %s)\n' "$rcc" \
  "$(verdict "$rcc" '>=' 0.3)" "$(verdict "$rcc" '>=' 0.5)"
printf 'speed ratio varnoske/copier, faulty: %.3f (goal >= 0.2: %s; aim 0.3: %s)\n' "$rcf" \
  "$(verdict "$rcf" '>=' 0.2)" "$(verdict "$rcf" '>=' 0.3)"
printf 'speed ratio varnoske/floor, clean:   %.3f\n' "$(printf '%s\n' "${ratio_floor[@]}" | median)"
printf 'speed ratio varnoske/cat, clean:     %.3f\n' "$(printf '%s\n' "${ratio_cat[@]}" | median)"
rp=$(printf '%s\n' "${ratio_pipe[@]}" | median)
printf 'time with /D over time without, console into a pipe: %.3f (goal <= 1.3: %s)\n' "$rp" "$(verdict "$rp" '<=' 1.3)"
rj=$(printf '%s\n' "${ratio_joined[@]}" | median)
printf 'time with both streams in one file over two files, faulty: %.3f (goal <= 1.1: %s)\n' "$rj" \
  "$(verdict "$rj" '<=' 1.1)"
if [[ $writes_clean == n/a || $writes_faulty == n/a ]]; then
  echo "write calls: n/a (no strace)"
else
  printf 'write calls, clean:  %d (goal < 400: %s; the least 64 KiB blocks allow: %d)\n' "$writes_clean" \
    "$(verdict "$writes_clean" '<' 400)" "$least_clean"
  printf 'write calls, faulty: %d for %d faulty lines (goal < 400: %s; the least 64 KiB blocks allow: %d)\n' \
    "$writes_faulty" "$faulty_faults" "$(verdict "$writes_faulty" '<' 400)" "$least_faulty"
fi
for kind in clean faulty; do
  small=rss_small_$kind[@]
  big=rss_$kind[@]
  ms=$(printf '%s\n' "${!small}" | median)
  mb=$(printf '%s\n' "${!big}" | median)
  growth=$(awk -v s="$ms" -v b="$mb" 'BEGIN { print (b - s) * 100 / s }')
  printf 'peak RSS of varnoske, %s: %d KiB for %d lines, %d KiB for %d lines: %+.1f%% (goal within 5%%: %s)\n' \
    "$kind" "$ms" "$small_lines" "$mb" "$lines" "$growth" \
    "$(awk -v g="$growth" 'BEGIN { print (g <= 5 && g >= -5) ? "met" : "not met" }')"
done

if [[ ${BENCH_MICRO:-0} == 1 ]]; then
  "$build/bench/varnoske_hot_routines"
fi
