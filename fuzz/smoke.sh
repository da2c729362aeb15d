#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, and runs each one briefly from the
# checked-in seeds. Fails on any crash, sanitizer report, broken invariant,
# hang or leak. FUZZ_SECONDS sets the time per target (30 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-30}"
build="${FUZZ_BUILD:-build-fuzz}"
CXX=clang++ bash tools/configure.sh . "$build" -DVARNOSKE_WERROR=ON -DVARNOSKE_FUZZ=ON \
  -DVARNOSKE_SANITIZE=ON -DVARNOSKE_TESTS=OFF
cmake --build "$build" --target translate_source_fuzz translate_expression_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# target name, then its own options
run_target() {
  local target="$1"
  shift
  mkdir -p "$work/$target"
  echo "== $target: ${seconds} s"
  # New inputs go to the scratch folder; the seeds stay as checked in.
  if ! "$build/fuzz/${target}_fuzz" "$@" -max_total_time="$seconds" -timeout=25 \
      -print_final_stats=1 -artifact_prefix="$work/" \
      "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -e "$artifact" ] || continue
      echo "== failing input $(basename "$artifact") (base64):"
      base64 "$artifact"
    done
    echo "== $target FAILED"
    return 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|^Done|stat::number_of_executed_units' "$work/$target.log" || true
}

run_target translate_source
run_target translate_expression -max_len=255
echo "== fuzz smoke passed"
