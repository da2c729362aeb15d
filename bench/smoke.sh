#!/usr/bin/env bash
# A quick run of the whole benchmark pipeline on a small source, so that the
# benchmark keeps working: builds in its own folder, checks the source
# generator (same seed, same bytes; every statement form present), runs
# bench/run.sh on 20,000 lines (which checks the translator's summary, output
# and error lines on both sources and the copies of the I/O floor and the
# line copier), and runs each micro-benchmark briefly.
# Fails when anything breaks; timings are printed, never judged.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench-smoke}
start=$SECONDS

fail() {
  echo "bench-smoke: $*" >&2
  exit 1
}

report=$(BENCH_BUILD=$build BENCH_LINES=20000 BENCH_SMALL_LINES=2000 BENCH_REPS=3 \
  bash "$root/bench/run.sh") || fail "bench/run.sh failed"
echo "$report"
for expected in '^clean +[0-9.]+ +[0-9.]+$' '^faulty +[0-9.]+ +[0-9.]+$' '^faulty-joined +[0-9.]+ +[0-9.]+$' '^copy-clean +[0-9.]+ +[0-9.]+$' \
                '^copy-faulty +[0-9.]+ +[0-9.]+$' '^floor +[0-9.]+ +[0-9.]+$' '^cat +[0-9.]+ +[0-9.]+$' \
                '^pipe +[0-9.]+ +[0-9.]+$' '^pipe-echo +[0-9.]+ +[0-9.]+$' \
                '^speed ratio varnoske/copier, clean: +[0-9.]+ ' '^speed ratio varnoske/copier, faulty: +[0-9.]+ ' \
                '^speed ratio varnoske/floor, clean: +[0-9.]+$' '^time with /D over time without, console into a pipe: [0-9.]+ ' \
                '^time with both streams in one file over two files, faulty: [0-9.]+ ' \
                '^write calls' \
                '^peak RSS of varnoske, clean: [0-9]+ KiB for 2000 lines, [0-9]+ KiB for 20000 lines' \
                '^peak RSS of varnoske, faulty: [0-9]+ KiB for 2000 lines, [0-9]+ KiB for 20000 lines'; do
  grep -Eq "$expected" <<<"$report" || fail "the report lacks a line like /$expected/"
done

# --- The source generator ---------------------------------------------------------

gen=$build/bench/varnoske_gen_source
work=$build/smoke
rm -rf "$work"
mkdir -p "$work"
"$gen" --seed 7 20000 "$work/a.inp" >/dev/null
"$gen" --seed 7 20000 "$work/b.inp" >/dev/null
"$gen" --seed 8 20000 "$work/c.inp" >/dev/null
cmp -s "$work/a.inp" "$work/b.inp" || fail "the same seed gave two different sources"
cmp -s "$work/a.inp" "$work/c.inp" && fail "two seeds gave the same source"
[[ $(wc -l <"$work/a.inp") == 20000 ]] || fail "the generator did not write 20000 lines"
grep -qv $'\r$' "$work/a.inp" && fail "a generated line does not end with CR LF"

# The statement word of every line (after a label with its colon), upper-cased;
# EQU and SET directives by their second word.
tr -d '\r' <"$work/a.inp" | awk '
  /^[ \t]*(;|$)/ { next }
  {
    line = $0
    if (line ~ /^[^ \t;]+[ \t]+(EQU|SET|equ|set)[ \t]/) { split(line, w, /[ \t]+/); print "=" toupper(w[2]); next }
    sub(/^[A-Za-z][A-Za-z0-9_?]*:/, "", line)
    sub(/^[ \t]+/, "", line)
    split(line, w, /[ \t]+/)
    if (w[1] != "") print toupper(w[1])
  }' | sort -u >"$work/words"
for word in B BC BR BS IN LD OR ST ADD AND BNC BSS CLR DEC INC LDH LDL MOV NOP OUT RET SET XOR \
            END ORG RES ADDC HOLD TEST BASE CSEG DATA DSEG CALLS SUBRC TESTP CALLSS =EQU =SET; do
  grep -qx -- "$word" "$work/words" || fail "the generated source has no $word statement"
done
# Operand names and forms, number notations, operators, literals, strings, comments.
for form in '@HL' '@DC' 'MBR' '[ \t]CF\b' '#' '%' '\*[+-]' '[0-9A-F]H\b' '[0-9A-F]X\b' '[01]B\b' \
            '[0-7]Q\b' '[0-7]O\b' '[0-9]D\b' "H'" "X'" "D'" "Q'" "O'" "B'" "'.'" 'HIGH' 'LOW' \
            ' SHL ' ' SHR ' 'MOD' 'NOT' ' AND ' ' XOR ' ' OR ' "DATA.*'[^']{2,}'" '^[ \t]*;' '[^ \t;].*;' \
            '^[A-Z].*:' '^ +[A-Z]' $'\t[a-z]+\t'; do
  grep -Eq -- "$form" "$work/a.inp" || fail "the generated source has nothing like /$form/"
done

# --- Micro-benchmarks ------------------------------------------------------------

micro=$("$build/bench/varnoske_hot_routines" --benchmark_min_time=0.001 2>&1) ||
  { echo "$micro" >&2; fail "the micro-benchmarks failed"; }
grep -q 'ERROR OCCURRED' <<<"$micro" && { echo "$micro" >&2; fail "a micro-benchmark reported an error"; }
for name in BM_TranslateExpression/0 BM_TranslateStatement/0 BM_TranslateStatementMix BM_TranslateSource \
            BM_ReadCutWrite; do
  grep -q "^$name " <<<"$micro" || fail "the micro-benchmark $name did not run"
done

echo "bench-smoke: passed in $((SECONDS - start)) s"
