#!/usr/bin/env bash
# Counts the instructions of one text-to-path and one path-to-text conversion
# of each realistic path (tests/walk/realistic_paths.h) on the host build, on
# the C library's allocator, under valgrind's callgrind.
#
#   scripts/count-from-text.sh [BUILD_DIR] [NAME...]
#
# BUILD_DIR defaults to build/default and must hold bin/from_text_count and
# bin/to_text_count. For each path it prints the instructions of one
# DevicePathFromText, of one DevicePathToText of the same path (the figure
# scripts/count-to-text.sh gives), their ratio, and the pool allocations each
# made.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(GptBootDisk UsbStick PxeIpv4 SerialConsole)
for driver in from_text_count to_text_count; do
  [ -x "$build/bin/$driver" ] || { echo "count-from-text: $build/bin/$driver not built (target $driver)" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "count-from-text: valgrind not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs one conversion: DRIVER and its arguments; prints "INSTRUCTIONS
# ALLOCATIONS". Each driver prints its allocations as the next-to-last word.
count() {
  local file="$out/callgrind.out"
  # Collection is off at start; the driver switches it on around one conversion.
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
    "$build/bin/$1" "${@:2}" >"$out/stdout" 2>"$out/log" || { cat "$out/log" >&2; exit 1; }
  local instructions allocations
  instructions=$(callgrind_annotate "$file" 2>/dev/null |
    awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
  allocations=$(awk '{ print $(NF - 1) }' "$out/stdout")
  echo "$instructions $allocations"
}

printf '%-14s %10s %8s %10s %8s %7s\n' path from-text allocs to-text allocs ratio
for name in "${names[@]}"; do
  read -r from from_allocs < <(count from_text_count "$name")
  read -r to to_allocs < <(count to_text_count path "$name")
  ratio=$(awk -v a="$from" -v b="$to" 'BEGIN { printf "%.2fx", a / b }')
  printf '%-14s %10s %8s %10s %8s %7s\n' "$name" "$from" "$from_allocs" "$to" "$to_allocs" "$ratio"
done
