#!/usr/bin/env bash
# Checks that every include of src/ points down the layers of the core, or
# stays within its own layer. The layers, from the top:
#   main.cpp     the program's entry
#   driver       start-up, command line, files, the run in memory
#   engine       the translation loop and the statement head
#   statements   the mnemonic table, the operand rewriters, the DATA lists
#   expressions  the expression translation
#   line         the line buffer, the scanner, the error reports, the run's state
#   platform     the only code that touches the system
#   src/*.h      the small shared headers (characters, short strings, ...)
# A file in a folder not named here, or an include of a file that does not
# exist, fails the check too. Prints each include that points up.
set -euo pipefail
cd "$(dirname "$0")/../src"

layers=(main.cpp driver engine statements expressions line platform shared)

# The layer of a file under src/: its folder, or main.cpp, or shared for the
# headers beside it.
layer_of() {
  case $1 in
    main.cpp) echo main.cpp ;;
    */*) echo "${1%%/*}" ;;
    *) echo shared ;;
  esac
}

rank_of() {
  local i
  for i in "${!layers[@]}"; do
    if [[ ${layers[$i]} == "$1" ]]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

failures=0
checked=0
while IFS= read -r file; do
  from=$(layer_of "$file")
  from_rank=$(rank_of "$from")
  if ((from_rank < 0)); then
    echo "check-layers: src/$file: the folder $from is no layer of the core" >&2
    failures=$((failures + 1))
    continue
  fi
  while IFS=: read -r line included; do
    checked=$((checked + 1))
    if [[ ! -f $included ]]; then
      echo "check-layers: src/$file:$line: includes \"$included\", which is not in src/" >&2
      failures=$((failures + 1))
      continue
    fi
    to=$(layer_of "$included")
    to_rank=$(rank_of "$to")
    if ((to_rank < from_rank)); then
      echo "check-layers: src/$file:$line: $from includes \"$included\", which is in $to, a layer above it" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort)

if ((failures > 0)); then
  echo "check-layers: $failures fault(s) in the layers of src/" >&2
  exit 1
fi
echo "check-layers: $checked includes of src/, every one down the layers or within its own"
