#!/usr/bin/env bash
# Checks the manual page docs/varnoske.1:
#   1. groff renders it with every warning enabled (-ww), for print and for a
#      terminal, without a single message;
#   2. man -l renders it without a message, and no line of the page rendered
#      at 80 columns is wider than that;
#   3. it holds the sections a reader looks for;
#   4. its examples are what the program does: the banner, the table of
#      statements, the DATA example, the table of expressions and the marker
#      lines are run through the program and compared with its output;
#   5. the README's table of faults and the meanings it quotes are the
#      program's own words, from its fault table (varnoske_fault_table);
#   6. the mnemonics the README and the manual page name as taking a pair of
#      operands (swapped, or in source order) are those of the program's
#      mnemonic table (varnoske_fault_table pairs).
# Fails when groff or man is missing. The program is built in build-docs;
# set VARNOSKE to the path of a built program to use that one instead, and
# VARNOSKE_FAULT_TABLE to a built varnoske_fault_table.
set -euo pipefail
cd "$(dirname "$0")/.."

page=docs/varnoske.1
failures=0
fail() {
  echo "docs-check: FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in groff man; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "docs-check: $tool is not installed (Debian packages groff-base and man-db)" >&2
    exit 1
  fi
done
[ -f "$page" ] || { echo "docs-check: $page is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 1. groff, all warnings on, for the print device and for a terminal.
for device in ps utf8; do
  if ! groff -man -ww -z -T"$device" "$page" 2>"$tmp/groff.err"; then
    fail "groff -man -ww -z -T$device exits non-zero"
  fi
  if [ -s "$tmp/groff.err" ]; then
    fail "groff -man -ww -z -T$device reports:"
    cat "$tmp/groff.err" >&2
  fi
done

# 2. man -l, the way a user reads the page, with all warnings on.
if ! MANWIDTH=80 MANROFFOPT=-ww man -P cat -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err"; then
  fail "man -l exits non-zero"
fi
if [ -s "$tmp/man.err" ]; then
  fail "man -l reports:"
  cat "$tmp/man.err" >&2
fi
[ -s "$tmp/man.txt" ] || fail "man -l renders nothing"

# Plain ASCII rendering at 80 columns, used for the width and the examples.
groff -man -Tascii -P-c -rLL=80n "$page" 2>/dev/null | sed 's/.\x08//g' >"$tmp/page.txt"
wide=$(awk 'length($0) > 80 { printf "  line %d: %d columns\n", NR, length($0) }' "$tmp/page.txt")
[ -z "$wide" ] || { fail "lines wider than 80 columns:"; echo "$wide" >&2; }

# 3. The sections.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS PROMPTS "FILE NAMES" "INPUT FORMAT" \
               "OUTPUT FORMAT" TRANSLATION DIAGNOSTICS "EXIT STATUS" EXAMPLES; do
  grep -qx "$section" "$tmp/page.txt" || fail "section $section is missing"
done
for number in 2 42 46; do
  sed -n '/^DIAGNOSTICS$/,/^EXIT STATUS$/p' "$tmp/page.txt" | grep -qE "^ +$number +[A-Z]" ||
    fail "error $number is not described under DIAGNOSTICS"
done

# 4. The examples against the program.
program=${VARNOSKE:-}
fault_table=${VARNOSKE_FAULT_TABLE:-}
targets=()
[ -n "$program" ] || targets+=(varnoske)
[ -n "$fault_table" ] || targets+=(varnoske_fault_table)
if ((${#targets[@]} > 0)); then
  if ! { bash tools/configure.sh . build-docs -DVARNOSKE_TESTS=OFF &&
         cmake --build build-docs --target "${targets[@]}"; } >"$tmp/build.log" 2>&1; then
    cat "$tmp/build.log" >&2
    echo "docs-check: the program does not build" >&2
    exit 1
  fi
  program=${program:-$PWD/build-docs/varnoske}
  fault_table=${fault_table:-$PWD/build-docs/varnoske_fault_table}
fi
[ -x "$program" ] || { echo "docs-check: no program at $program" >&2; exit 1; }
[ -x "$fault_table" ] || { echo "docs-check: no fault table at $fault_table" >&2; exit 1; }

# The n-th example (.EX ... .EE) of a section of the page, rendered as plain
# text without its indent.
example() {  # section heading, n
  awk -v section="$1" -v n="$2" '
    /^\.SH / { inside = ($0 == ".SH " section || $0 == ".SH \"" section "\"") }
    inside && /^\.EX/ { count++; if (count == n) { taking = 1; next } }
    taking && /^\.EE/ { exit }
    taking { print }' "$page" >"$tmp/example.roff"
  [ -s "$tmp/example.roff" ] || return 0
  { printf '.TH X 1\n.EX\n@@begin\n'; cat "$tmp/example.roff"; printf '@@end\n.EE\n'; } |
    groff -man -Tascii -P-c 2>/dev/null | sed 's/.\x08//g' |
    awk '/^ *@@end$/ { exit }
         taking { print substr($0, indent + 1) }
         /^ *@@begin$/ { taking = 1; indent = index($0, "@") - 1 }'
}

# Runs the program on the given source lines (CR LF added) in a fresh folder;
# leaves the output lines after the header in $tmp/run/out.txt (CR removed)
# and the console in $tmp/run/console.txt.
translate() {
  rm -rf "$tmp/run"
  mkdir "$tmp/run"
  sed 's/$/\r/' >"$tmp/run/example.inp"
  if ! (cd "$tmp/run" && "$program" example.inp example.out </dev/null >console.txt 2>&1); then
    fail "the program exits non-zero on the examples"
    cat "$tmp/run/console.txt" >&2
  fi
  if [ -f "$tmp/run/EXAMPLE.OUT" ]; then
    tail -n +2 "$tmp/run/EXAMPLE.OUT" | tr -d '\r' >"$tmp/run/out.txt"
  else
    : >"$tmp/run/out.txt"
    fail "the program wrote no output file"
  fi
}

# Output lines with every run of blanks and TABs made one blank, as the
# tables of the page show them.
squeeze() { sed -e 's/[[:blank:]][[:blank:]]*/ /g' -e 's/^ //' -e 's/ $//'; }

compare() {  # name, expected file, actual file
  if ! diff -u "$2" "$3" >"$tmp/diff.txt"; then
    fail "$1: the page and the program differ (- page, + program):"
    cat "$tmp/diff.txt" >&2
  fi
}

# A table of two columns: the source on the left, every output line on the
# right; a row whose left column is empty continues the output of the row above.
check_statement_table() {  # name, block file
  local name=$1 block=$2
  [ -s "$block" ] || { fail "$name: example block not found"; return; }
  awk '{ if ($0 !~ /^ /) { split($0, f, /  +/); print f[1] } }' "$block" >"$tmp/src.txt"
  sed -E 's/^[^ ]+( [^ ]+)* {2,}//' "$block" | squeeze >"$tmp/expected.txt"
  translate <"$tmp/src.txt"
  squeeze <"$tmp/run/out.txt" >"$tmp/actual.txt"
  compare "$name" "$tmp/expected.txt" "$tmp/actual.txt"
}


example TRANSLATION 1 >"$tmp/statements.txt"
check_statement_table "table of statements" "$tmp/statements.txt"

example TRANSLATION 2 >"$tmp/data.txt"
check_statement_table "DATA example" "$tmp/data.txt"

# The table of expressions: pairs of columns, each pair an expression and its
# translation; each is run as the expression of an EQU statement.
example TRANSLATION 3 >"$tmp/expressions.txt"
if [ -s "$tmp/expressions.txt" ]; then
  awk '{ n = split($0, f, /  +/); for (i = 1; i < n; i += 2) print f[i] "\t" f[i + 1] }' \
    "$tmp/expressions.txt" >"$tmp/pairs.txt"
  cut -f1 "$tmp/pairs.txt" | sed 's/^/Z EQU /' >"$tmp/src.txt"
  cut -f2 "$tmp/pairs.txt" | sed 's/^/Z = /' >"$tmp/expected.txt"
  translate <"$tmp/src.txt"
  cp "$tmp/run/out.txt" "$tmp/actual.txt"
  compare "table of expressions" "$tmp/expected.txt" "$tmp/actual.txt"
else
  fail "table of expressions not found"
fi

# The marker lines shown for the source line " LD A B".
printf ' LD A B\n' | translate
example DIAGNOSTICS 1 >"$tmp/expected.txt"
awk 'shown { print } /^Output filename: / { shown = 1 }' "$tmp/run/console.txt" |
  sed -n '1,2p' >"$tmp/actual.txt"
compare "marker lines on the console" "$tmp/expected.txt" "$tmp/actual.txt"
example DIAGNOSTICS 2 >"$tmp/expected.txt"
compare "marker lines in the output" "$tmp/expected.txt" "$tmp/run/out.txt"

# The banner lines shown on the page.
example DESCRIPTION 1 >"$tmp/banner.txt"
[ -s "$tmp/banner.txt" ] || fail "banner example not found"
while IFS= read -r line; do
  grep -qxF -- "$line" "$tmp/run/console.txt" || fail "banner line not written by the program: $line"
done <"$tmp/banner.txt"

# 5. The README's table of faults, row for row, and the short meanings it
# quotes ("MEANING" (CODE)) against the program's fault table.
"$fault_table" >"$tmp/faults.tsv"
[ -s "$tmp/faults.tsv" ] || fail "the fault table prints nothing"
awk -F'\t' '{ print "| " $1 " | " $3 " |" }' "$tmp/faults.tsv" >"$tmp/expected.txt"
sed -n '/^## Errors and exit codes$/,/^## /p' README.md | grep -E '^\| [0-9]+ \| ' >"$tmp/actual.txt" || true
if ! diff -u "$tmp/expected.txt" "$tmp/actual.txt" >"$tmp/diff.txt"; then
  fail "the README's table of faults and the program's differ (- program, + README):"
  cat "$tmp/diff.txt" >&2
fi
while IFS=$'\t' read -r code meaning _; do
  grep -qF -- "\"$meaning\" ($code)" README.md || fail "the README does not quote fault $code as \"$meaning\" ($code)"
done <"$tmp/faults.tsv"

# 6. The mnemonics that take a pair, as the README's table of statements
# and the manual page's fault 42 name them, against the mnemonic table.
"$fault_table" pairs >"$tmp/pairs.tsv"
[ -s "$tmp/pairs.tsv" ] || fail "the mnemonic table lists no pairs"
# The names of a list "A, B (CALM), C or D", sorted, one a line.
names_of() { sed -e 's/ ([^)]*)//g' -e 's/ or /, /' | tr -s ', \n' '\n\n\n' | sed '/^$/d' | sort; }
compare_pairs() {  # what, order(s), README or page text
  awk -F'\t' -v orders="$2" 'index(" " orders " ", " " $1 " ") { print $2 }' "$tmp/pairs.tsv" | sort >"$tmp/expected.txt"
  names_of <<<"$3" >"$tmp/actual.txt"
  if ! diff -u "$tmp/expected.txt" "$tmp/actual.txt" >"$tmp/diff.txt"; then
    fail "$1 and the mnemonic table differ (- table, + text):"
    cat "$tmp/diff.txt" >&2
  fi
}
row_list() {  # the list a row of the README's table of statements names in front of its words
  grep -E "^\|.*\| [^|]*: $1 \|\$" README.md | sed -E "s/.*\| ([^|]*): $1 \|\$/\1/"
}
compare_pairs "the README's mnemonics whose operands are swapped" swapped "$(row_list 'operands swapped')"
compare_pairs "the README's mnemonics whose operands stay in source order" as-written \
  "$(row_list 'operands in source order')"
compare_pairs "the manual page's mnemonics of error 42" "swapped as-written" \
  "$(sed -n '/^\.B 42$/,/^\.TP$/p' "$page" | tr '\n' ' ' | sed -E 's/.*operands of (.*) is missing.*/\1/')"

if [ "$failures" -ne 0 ]; then
  echo "docs-check: $failures check(s) failed" >&2
  exit 1
fi
echo "docs-check: the manual page renders cleanly and its examples match the program"
