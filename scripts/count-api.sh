#!/usr/bin/env bash
# Counts the instructions per conversion of the C library (libdevpath.so.1)
# and of the walker it wraps, on the four realistic paths, under valgrind's
# callgrind, and prints their ratio: what the UTF-8 layer and the checks at the
# library's boundary add. Both sides allocate with the library's allocator.
#
#   scripts/count-api.sh [BUILD_DIR] [COUNT]
#
# BUILD_DIR defaults to build/default and must hold bin/api_count (target
# api_count); COUNT (default 200) conversions are counted per figure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
count=${2:-200}
driver="$build/bin/api_count"
[ -x "$driver" ] || { echo "count-api: $driver not built (target api_count)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "count-api: valgrind not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Instructions per conversion of one KIND on one path.
per_conversion() {
  local file="$out/callgrind.$1.$2"
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
    "$driver" "$1" "$2" "$count" >/dev/null 2>"$out/log" || { cat "$out/log" >&2; exit 1; }
  local total
  total=$(awk '/^summary:/ { print $2 }' "$file")
  echo $(( total / count ))
}

names=(GptBootDisk UsbStick PxeIpv4 SerialConsole)
printf '%-10s %-14s %10s %10s %7s\n' direction path api walker ratio
for direction in to-text from-text; do
  for index in 0 1 2 3; do
    api=$(per_conversion "api-$direction" "$index")
    walker=$(per_conversion "walker-$direction" "$index")
    ratio=$(awk -v a="$api" -v w="$walker" 'BEGIN { printf "%.3f", a / w }')
    printf '%-10s %-14s %10s %10s %7s\n' "$direction" "${names[$index]}" "$api" "$walker" "$ratio"
  done
done
