#!/usr/bin/env bash
# Checks the Windows package, varnoske-VERSION-win64.zip:
#   1. cross-compiles its own folder, build-windows-package (Release, no
#      tests), and builds the ZIP with cpack;
#   2. checks its contents: one folder varnoske-VERSION-win64 holding
#      exactly varnoske.exe, README.md, CHANGELOG.md, varnoske.html and the
#      licence when the sources have one;
#   3. unpacks it and checks the files: the README, the changelog and the
#      licence as in the sources, the manual page as HTML, a stripped 64-bit Windows console
#      program that needs no DLL but the system's;
#   4. runs the packaged varnoske.exe under Wine on examples/blink.inp and
#      compares its output with examples/blink.expected, byte for byte, and
#      its console's summary line, which ends with CR LF.
# MinGW-w64, Wine and groff are installed when missing (tests/windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

failures=0
fail() {
  echo "package-check-windows: FAIL: $*" >&2
  failures=$((failures + 1))
}

bash tests/windows.sh prefix  # installs what is missing, prepares Wine
export WINEPREFIX="$PWD/build-windows/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

version=$(sed -nE 's/^project\(varnoske VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-check-windows: no version in CMakeLists.txt" >&2; exit 1; }
name="varnoske-${version}-win64"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 1. Build and package.
build=build-windows-package
if ! { bash tools/configure.sh . "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
         -DCMAKE_BUILD_TYPE=Release -DVARNOSKE_TESTS=OFF -DVARNOSKE_WERROR=ON &&
       cmake --build "$build" -j2 &&
       cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$tmp/pkg"; } >"$tmp/build.log" 2>&1; then
  cat "$tmp/build.log" >&2
  echo "package-check-windows: the build or cpack failed" >&2
  exit 1
fi
zip="$tmp/pkg/$name.zip"
[ -f "$zip" ] || { echo "package-check-windows: cpack made no $name.zip" >&2; exit 1; }

# 2. Contents.
mkdir "$tmp/zip"
(cd "$tmp/zip" && cmake -E tar xf "$zip") || { echo "package-check-windows: cannot unpack $name.zip" >&2; exit 1; }
wanted=(CHANGELOG.md README.md varnoske.exe varnoske.html)
for licence in LICENSE LICENSE.txt LICENSE.md COPYING; do
  [ -f "$licence" ] && wanted+=("$licence")
done
printf "$name/%s\n" "${wanted[@]}" | sort >"$tmp/wanted.txt"
(cd "$tmp/zip" && find . -type f | sed 's|^\./||' | sort) >"$tmp/packaged.txt"
diff -u "$tmp/wanted.txt" "$tmp/packaged.txt" >"$tmp/diff.txt" ||
  { fail "package contents (- wanted, + packaged):"; cat "$tmp/diff.txt" >&2; }

# 3. The files.
unpacked="$tmp/zip/$name"
for file in README.md CHANGELOG.md LICENSE LICENSE.txt LICENSE.md COPYING; do
  if [ -f "$file" ] && [ -f "$unpacked/$file" ]; then
    cmp -s "$file" "$unpacked/$file" || fail "the packaged $file is not the one in the sources"
  fi
done
html="$unpacked/varnoske.html"
if [ -f "$html" ]; then
  grep -qi '<html' "$html" || fail "varnoske.html is no HTML page"
  grep -q 'NAME' "$html" && grep -q 'varnoske' "$html" || fail "varnoske.html does not hold the manual page"
fi
exe="$unpacked/varnoske.exe"
if [ -f "$exe" ]; then
  if command -v file >/dev/null 2>&1; then
    file -b "$exe" | grep -q 'PE32+ executable (console) x86-64' ||
      fail "varnoske.exe is not a 64-bit Windows console program: $(file -b "$exe")"
  fi
  objdump=x86_64-w64-mingw32-objdump
  if "$objdump" -p "$exe" >"$tmp/headers.txt" 2>/dev/null; then
    # Only the system's own DLLs: the C++ runtime is linked in.
    extra=$(sed -nE 's/^\s*DLL Name: (.*)$/\1/p' "$tmp/headers.txt" | tr 'A-Z' 'a-z' |
            grep -vxE 'kernel32\.dll|msvcrt\.dll|user32\.dll|advapi32\.dll|api-ms-win-.*\.dll' || true)
    [ -z "$extra" ] || fail "varnoske.exe needs DLLs that Windows does not have: $extra"
    if "$objdump" -h "$exe" | grep -q '\.debug_'; then fail "varnoske.exe is not stripped"; fi
  else
    fail "cannot read the headers of varnoske.exe"
  fi
fi

# 4. The packaged program under Wine.
if [ -f "$exe" ]; then
  run="$tmp/run"
  mkdir "$run"
  cp examples/blink.inp "$run/blink.inp"
  status=0
  (cd "$run" && wine "$exe" blink.inp blink.out </dev/null >console.txt 2>errors.txt) || status=$?
  if [ "$status" -ne 0 ]; then
    fail "varnoske.exe exits with $status on examples/blink.inp"
    cat "$run/console.txt" "$run/errors.txt" >&2
  elif [ ! -f "$run/BLINK.OUT" ]; then
    fail "varnoske.exe made no BLINK.OUT"
  else
    cmp -s examples/blink.expected "$run/BLINK.OUT" || fail "BLINK.OUT differs from examples/blink.expected"
    lines=$(tr -cd '\r' <examples/blink.inp | wc -c)
    grep -qxF "Source lines / errors: $lines / 0"$'\r' "$run/console.txt" ||
      fail "the console lacks the summary line 'Source lines / errors: $lines / 0' with CR LF"
    if [ -s "$run/errors.txt" ]; then fail "varnoske.exe wrote to standard error: $(cat "$run/errors.txt")"; fi
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "package-check-windows: $failures check(s) failed" >&2
  exit 1
fi
echo "package-check-windows: $name.zip is complete and its varnoske.exe works under Wine"
