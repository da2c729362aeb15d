#!/usr/bin/env bash
# Writes CHANGELOG.md in Debian's changelog form on standard output:
#
#   bash packaging/debian-changelog.sh CHANGELOG.md "Name <address>"
#
# CHANGELOG.md holds, after its introduction, one section per version,
# newest first:
#
#   ## 1.1.0 (2026-12-15 10:30 UTC)
#
#   - What it brought, in a sentence or a few; a continuation line is
#     indented by two blanks.
#
# Each section becomes an entry `varnoske (VERSION) unstable; urgency=medium`
# with its items as `  * ` lines rewrapped to 78 columns (backquotes
# dropped, a plain sentence in a section becomes an item too), closed by
# ` -- Name <address>  DATE`, the section's time in RFC 2822 form. The
# dates come from the file, never from the clock, so the package built from
# the same sources is the same. A line of any other shape is an error.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: bash packaging/debian-changelog.sh CHANGELOG.md 'Name <address>'" >&2
  exit 2
fi
source_file=$1
maintainer=$2

# First pass: the sections, one line each: VERSION TAB DATE TAB ITEM TAB ITEM...
sections=$(awk '
  function fail(why) { printf "%s:%d: %s\n", FILENAME, FNR, why > "/dev/stderr"; failed = 1; exit 1 }
  function close_item() { if (item != "") { line = line "\t" item; item = "" } }
  function close_section() { close_item(); if (line != "") print line; line = "" }
  /^## / {
    close_section()
    if (!match($0, /^## [0-9]+\.[0-9]+\.[0-9]+ \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9] UTC\)$/))
      fail("a version heading reads \"## 1.2.3 (YYYY-MM-DD HH:MM UTC)\"")
    split($0, word, /[ ()]+/)
    line = word[2] "\t" word[3] " " word[4] " UTC"
    next
  }
  line == "" { next }                       # the introduction
  /^[[:space:]]*$/ { close_item(); next }
  /^- / { close_item(); item = substr($0, 3); next }
  /^  [^ ]/ { if (item == "") fail("a continuation line without an item"); item = item " " substr($0, 3); next }
  /^[^ -]/ { close_item(); item = $0; next }  # a plain sentence
  { fail("neither a heading, an item nor its continuation") }
  END { if (!failed) close_section() }
' "$source_file")
[ -n "$sections" ] || { echo "$source_file: no version sections" >&2; exit 1; }

first=1
while IFS=$'\t' read -r -a fields; do
  version=${fields[0]}
  date=$(LC_ALL=C date -u -R -d "${fields[1]}")
  [ "$first" -eq 1 ] || echo
  first=0
  echo "varnoske ($version) unstable; urgency=medium"
  echo
  for item in "${fields[@]:2}"; do
    printf '%s\n' "${item//\`/}" | awk '
      { n = split($0, word, / +/); out = "  *"; width = 3
        for (i = 1; i <= n; i++) {
          if (word[i] == "") continue
          if (width + 1 + length(word[i]) > 78 && width > 4) { print out; out = "   "; width = 3 }
          out = out " " word[i]; width += 1 + length(word[i])
        }
        print out }'
  done
  echo
  echo " -- $maintainer  $date"
done <<<"$sections"
