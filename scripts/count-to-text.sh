#!/usr/bin/env bash
# Counts the instructions of single path-to-text conversions on the host build
# under valgrind's callgrind: a hardware vendor node of 1 KiB and of 64 KiB
# (per data byte: the conversion's whole count over its vendor data bytes,
# Length - 20) and the four realistic paths of the benchmarks, beside the
# efivar library's count for the same binary path.
#
#   scripts/count-to-text.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/default and must hold bin/to_text_count (target
# to_text_count). The pool is plain malloc and free, as the C library binds
# it; the allocation count is printed beside each figure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
driver="$build/bin/to_text_count"
[ -x "$driver" ] || { echo "count-to-text: $driver not built (target to_text_count)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "count-to-text: valgrind not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs the driver with collection off at start (it switches collection on
# around one conversion); prints "instructions allocations".
count() {
  local file="$out/callgrind.$1.$2"
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
    "$driver" "$1" "$2" >"$out/stdout" 2>"$out/log" || { cat "$out/log" >&2; exit 1; }
  local total allocations
  total=$(callgrind_annotate "$file" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
  allocations=$(awk '{ print $4 }' "$out/stdout")
  echo "$total $allocations"
}

printf '%-24s %12s %12s %12s %10s %8s\n' conversion instructions allocations per-byte peer ratio
for length in 1024 65535; do
  read -r total allocations < <(count vendor "$length")
  printf '%-24s %12s %12s %12s\n' "vendor node $length" "$total" "$allocations" \
    "$(awk -v t="$total" -v n=$((length - 20)) 'BEGIN { printf "%.1f", t / n }')"
done
# The peer's count is printed when the driver was built with the efivar
# library; the ratio is ours / peer in instructions.
for name in GptBootDisk UsbStick PxeIpv4 SerialConsole; do
  read -r total allocations < <(count path "$name")
  if peer=$(count peer "$name" 2>/dev/null); then
    peer=${peer%% *}
    printf '%-24s %12s %12s %12s %10s %8s\n' "$name" "$total" "$allocations" - "$peer" \
      "$(awk -v o="$total" -v p="$peer" 'BEGIN { printf "%.3fx", o / p }')"
  else
    printf '%-24s %12s %12s %12s\n' "$name" "$total" "$allocations" -
  fi
done
