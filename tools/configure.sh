#!/usr/bin/env bash
# Configures a CMake build folder, the one place that chooses the generator:
#
#   bash tools/configure.sh SOURCE BUILD [CMAKE ARGUMENT...]
#
# Ninja where it is installed, else CMake's default. A folder keeps the
# generator it was first configured with, so a folder made before Ninja was
# installed still configures. Whatever runs before cmake (CXX=..., emcmake)
# goes before this script.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: configure.sh SOURCE BUILD [CMAKE ARGUMENT...]" >&2; exit 2; }
source_dir=$1
build_dir=$2
shift 2
generator=()
if [ ! -f "$build_dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
exec cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" "$@"
