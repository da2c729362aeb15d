#!/usr/bin/env bash
# Checks installation and the Debian package:
#   1. configures and builds its own folder, build-package (Release, no
#      tests, hardened, warnings as errors);
#   2. installs into a temporary prefix: exactly bin/varnoske and
#      share/man/man1/varnoske.1; the installed program translates
#      examples/blink.inp as expected and man finds the installed page;
#   3. builds the .deb with cpack and checks its metadata (dpkg-deb --info)
#      and its contents (dpkg-deb --contents: the program and the gzipped
#      page, the copyright file and the changelog), then unpacks it, checks
#      the md5sums and runs the packaged program on the example as well;
#   4. checks the packaged changelog.gz: gzip -9n, Debian's changelog form
#      (dpkg-parsechangelog), one entry per version of CHANGELOG.md with the
#      current version first and every date newer than the one before;
#   5. runs lintian on the .deb when it is installed: no error and no
#      warning (its information tags are shown).
set -euo pipefail
cd "$(dirname "$0")/.."

failures=0
fail() {
  echo "package-check: FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in cmake cpack dpkg-deb dpkg-shlibdeps dpkg man; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "package-check: $tool is not installed (Debian packages cmake, dpkg-dev, man-db)" >&2
    exit 1
  fi
done

version=$(sed -nE 's/^project\(varnoske VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-check: no version in CMakeLists.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 1. Build.
build=build-package
if ! { bash tools/configure.sh . "$build" -DCMAKE_BUILD_TYPE=Release -DVARNOSKE_TESTS=OFF \
         -DVARNOSKE_HARDEN=ON -DVARNOSKE_WERROR=ON &&
       cmake --build "$build"; } >"$tmp/build.log" 2>&1; then
  cat "$tmp/build.log" >&2
  echo "package-check: the build failed" >&2
  exit 1
fi

# Runs the program given on examples/blink.inp in a fresh folder and compares
# its output with examples/blink.expected (byte for byte) when that exists;
# otherwise checks the header line. Checks the summary line in any case.
check_example() {  # what, program
  local what=$1 program=$2 run="$tmp/run-$1"
  mkdir "$run"
  cp examples/blink.inp "$run/blink.inp"
  local status=0
  (cd "$run" && "$program" blink.inp blink.out </dev/null >console.txt 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    fail "$what: the program exits with $status on examples/blink.inp"
    cat "$run/console.txt" >&2
    return
  fi
  if [ ! -f "$run/BLINK.OUT" ]; then
    fail "$what: no output file BLINK.OUT"
    return
  fi
  if [ -f examples/blink.expected ]; then
    cmp -s examples/blink.expected "$run/BLINK.OUT" ||
      fail "$what: BLINK.OUT differs from examples/blink.expected"
  else
    printf '\t.PROC\tTLCS42\r\n' >"$run/header"
    head -c "$(wc -c <"$run/header")" "$run/BLINK.OUT" | cmp -s - "$run/header" ||
      fail "$what: BLINK.OUT does not start with the header line"
  fi
  local lines
  lines=$(tr -cd '\r' <examples/blink.inp | wc -c)
  grep -qxF "Source lines / errors: $lines / 0" "$run/console.txt" ||
    fail "$what: the summary line is not 'Source lines / errors: $lines / 0'"
}

# The copyright file: Debian's machine-readable format, the MIT licence
# under its Debian name, and the licence text of LICENSE, word for word.
check_copyright() {
  local what=$1 file=$2
  [ -f "$file" ] || { fail "$what: no copyright file"; return; }
  head -n 1 "$file" | grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "$what: the copyright file is not in the Debian format"
  grep -qxF "Copyright: 2026 The VARNOSKE authors" "$file" || fail "$what: the copyright line is missing"
  grep -qxF "License: Expat" "$file" || fail "$what: the licence is not named"
  diff <(sed -n '/^License:/,$p' "$file" | tail -n +2 | sed 's/^ //; s/^\.$//') \
       <(sed -n '/^Permission/,$p' LICENSE) >/dev/null ||
    fail "$what: the licence text differs from LICENSE"
}

# The packaged changelog: compressed with gzip -9n (no name, no time, best
# compression), in Debian's form for this package, one entry per version
# section of CHANGELOG.md in the same order, newest first and the current
# version at the top, each entry dated after the one below it and signed by
# the package's maintainer, no line but the signatures wider than 80 columns.
check_changelog() {  # changelog.gz, maintainer
  local file=$1 maintainer=$2 header
  read -r -a header < <(od -An -tu1 -N9 "$file")
  [ "${header[0]}-${header[1]}" = 31-139 ] || { fail "changelog.gz is not gzip"; return; }
  (( (header[3] & 8) == 0 )) || fail "changelog.gz keeps a file name (gzip without -n)"
  [ "${header[4]}${header[5]}${header[6]}${header[7]}" = 0000 ] || fail "changelog.gz keeps a time (gzip without -n)"
  [ "${header[8]}" = 2 ] || fail "changelog.gz is not compressed with -9"
  gzip -dc "$file" >"$tmp/changelog" || { fail "changelog.gz does not decompress"; return; }

  local parsed
  parsed=$(dpkg-parsechangelog -l "$tmp/changelog" 2>&1) || { fail "dpkg-parsechangelog: $parsed"; return; }
  local key wanted
  for key in Source:varnoske "Version:$version" Distribution:unstable Urgency:medium "Maintainer:$maintainer"; do
    wanted="${key%%:*}: ${key#*:}"
    grep -qxF "$wanted" <<<"$parsed" || fail "the changelog's newest entry lacks '$wanted'"
  done

  local versions entries
  versions=$(sed -nE 's/^## ([0-9.]+) .*/\1/p' CHANGELOG.md)
  entries=$(dpkg-parsechangelog -l "$tmp/changelog" --format rfc822 --all | sed -n 's/^Version: //p')
  [ "$(head -n 1 <<<"$versions")" = "$version" ] ||
    fail "CHANGELOG.md does not start with version $version, the version in CMakeLists.txt"
  [ "$entries" = "$versions" ] ||
    fail "the changelog's entries (${entries//$'\n'/ }) are not CHANGELOG.md's versions (${versions//$'\n'/ })"
  dpkg-parsechangelog -l "$tmp/changelog" --format rfc822 --all | sed -n 's/^Timestamp: //p' |
    awk 'NR > 1 && $1 >= before { exit 1 } { before = $1 }' ||
    fail "a changelog entry is not dated after the one below it"
  grep -cF " -- $maintainer  " "$tmp/changelog" | grep -qx "$(wc -l <<<"$versions")" ||
    fail "not every changelog entry is signed by $maintainer"
  awk '!/^ -- / && length($0) > 80 { exit 1 }' "$tmp/changelog" ||
    fail "the changelog has lines wider than 80 columns"
}

# 2. Install into a temporary prefix.
prefix="$tmp/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  fail "cmake --install failed"
else
  (cd "$prefix" && find . -type f | sort) >"$tmp/installed.txt"
  printf './bin/varnoske\n./share/doc/varnoske/copyright\n./share/man/man1/varnoske.1\n' >"$tmp/wanted.txt"
  diff -u "$tmp/wanted.txt" "$tmp/installed.txt" >"$tmp/diff.txt" ||
    { fail "installed files (- wanted, + installed):"; cat "$tmp/diff.txt" >&2; }
  [ -x "$prefix/bin/varnoske" ] || fail "bin/varnoske is not executable"
  cmp -s docs/varnoske.1 "$prefix/share/man/man1/varnoske.1" ||
    fail "the installed manual page is not docs/varnoske.1"
  [ "$(MANPATH="$prefix/share/man" man -w varnoske 2>/dev/null)" = "$prefix/share/man/man1/varnoske.1" ] ||
    fail "man does not find the installed page under $prefix/share/man"
  check_example installed "$prefix/bin/varnoske"
  check_copyright installed "$prefix/share/doc/varnoske/copyright"
fi

# 3. The Debian package.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  echo "package-check: cpack failed" >&2
  exit 1
fi
deb="$tmp/pkg/varnoske_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
  fail "no package varnoske_${version}_${arch}.deb; cpack made: $(cd "$tmp/pkg" && ls ./*.deb 2>/dev/null)"
else
  dpkg-deb --info "$deb" >"$tmp/info.txt"
  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(field Package)" = varnoske ] || fail "Package is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
  [ "$(field Section)" = devel ] || fail "Section is '$(field Section)', not devel"
  [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
  description=$(field Description)
  [[ "$(head -n 1 <<<"$description")" == *TLCS-42*CALM* ]] ||
    fail "the first line of Description does not say what the package is"
  [ "$(wc -l <<<"$description")" -ge 2 ] || fail "Description has no long description"
  awk 'length($0) > 80 { exit 1 }' <<<"$description" ||
    fail "Description has lines wider than 80 columns"
  depends=$(field Depends)
  for library in libc6 libstdc++6; do
    [[ ", $depends" == *", $library (>= "* ]] ||
      fail "Depends ('$depends') lacks a versioned $library (computed by dpkg-shlibdeps)"
  done

  # Contents: the program, the page, and the folders that hold them.
  dpkg-deb --contents "$deb" >"$tmp/contents.txt"
  awk '$1 !~ /^d/ { print $1, $2, $6 }' "$tmp/contents.txt" | sort >"$tmp/files.txt"
  printf '%s\n' "-rwxr-xr-x root/root ./usr/bin/varnoske" \
                "-rw-r--r-- root/root ./usr/share/doc/varnoske/changelog.gz" \
                "-rw-r--r-- root/root ./usr/share/doc/varnoske/copyright" \
                "-rw-r--r-- root/root ./usr/share/man/man1/varnoske.1.gz" | sort >"$tmp/wanted.txt"
  diff -u "$tmp/wanted.txt" "$tmp/files.txt" >"$tmp/diff.txt" ||
    { fail "package contents (- wanted, + packaged):"; cat "$tmp/diff.txt" >&2; }

  # The packaged files match their md5sums, the program works and is
  # stripped, and the packaged page is ours, compressed.
  dpkg-deb -x "$deb" "$tmp/unpacked"
  dpkg-deb -e "$deb" "$tmp/control"
  (cd "$tmp/unpacked" && md5sum --quiet -c "$tmp/control/md5sums") >&2 ||
    fail "the packaged files do not match the package's md5sums"
  check_example packaged "$tmp/unpacked/usr/bin/varnoske"
  check_copyright packaged "$tmp/unpacked/usr/share/doc/varnoske/copyright"
  page="$tmp/unpacked/usr/share/man/man1/varnoske.1.gz"
  if [ -f "$page" ]; then
    gzip -dc "$page" | cmp -s docs/varnoske.1 - ||
      fail "the packaged manual page is not docs/varnoske.1"
    gzip -dc "$page" | grep -q "^\.TH VARNOSKE 1 .*\"varnoske ${version//./\\.}\"" ||
      fail "the manual page's heading does not name varnoske $version"
    MANWIDTH=80 man -P cat -l "$page" >/dev/null 2>"$tmp/man.err" && [ ! -s "$tmp/man.err" ] ||
      { fail "man -l does not render the packaged page cleanly"; cat "$tmp/man.err" >&2; }
  fi
  if command -v file >/dev/null 2>&1; then
    file -b "$tmp/unpacked/usr/bin/varnoske" | grep -q ', stripped' ||
      fail "the packaged program is not stripped"
  fi
  # Hardened: position-independent, relocations read-only and bound at start.
  if command -v readelf >/dev/null 2>&1; then
    program="$tmp/unpacked/usr/bin/varnoske"
    readelf -h "$program" | grep -q 'Type: *DYN' || fail "the packaged program is not position-independent"
    readelf -lW "$program" | grep -q GNU_RELRO || fail "the packaged program has no read-only relocations"
    readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS_1.* NOW' || fail "the packaged program is not bound at start"
  fi

  # 4. The changelog.
  changelog="$tmp/unpacked/usr/share/doc/varnoske/changelog.gz"
  if [ -f "$changelog" ]; then
    check_changelog "$changelog" "$(field Maintainer)"
  fi

  # 5. lintian, when the machine has it (make test installs it).
  if command -v lintian >/dev/null 2>&1; then
    # lintian's own status only tells of errors; its report is read instead.
    lintian --display-info "$deb" 2>&1 | grep -vx 'running with root privileges is not recommended!' >"$tmp/lintian.txt" || true
    if grep -Eq '^[EW]: ' "$tmp/lintian.txt"; then
      fail "lintian reports errors or warnings:"
      cat "$tmp/lintian.txt" >&2
    elif [ -s "$tmp/lintian.txt" ]; then
      echo "package-check: lintian, information only:"
      cat "$tmp/lintian.txt"
    fi
  else
    echo "package-check: lintian is not installed; the .deb is not linted (Debian package lintian)"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "package-check: $failures check(s) failed" >&2
  exit 1
fi
echo "package-check: install and package varnoske_${version}_${arch}.deb are complete and work"
