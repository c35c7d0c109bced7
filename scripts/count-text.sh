#!/usr/bin/env bash
# Counts the instructions of one "%g" of a GUID, one IPv4 and one full IPv6
# address scan and one number scan ("0x1F") on the host build, each beside its
# C library peer on the same input (snprintf, inet_pton, strtoull), under
# valgrind's callgrind. The harness's own instructions (a call of an empty
# routine) are subtracted from both; the ratio is ours / peer.
#
#   scripts/count-text.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build/default and must hold bin/text_count (target
# text_count).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
driver="$build/bin/text_count"
[ -x "$driver" ] || { echo "count-text: $driver not built (target text_count)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "count-text: valgrind not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The collected instructions of one run (collection is off at start; the
# driver switches it on around one call).
count() {
  local file="$out/callgrind.$1.$2"
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
    "$driver" "$1" "$2" >/dev/null 2>"$out/log" || { cat "$out/log" >&2; exit 1; }
  callgrind_annotate "$file" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }'
}

harness=$(count empty ours)
printf '%-10s %12s %12s %8s   (harness: %s instructions, subtracted)\n' call ours peer ratio "$harness"
for name in guid ipv4 ipv6 number; do
  ours=$(( $(count "$name" ours) - harness ))
  peer=$(( $(count "$name" peer) - harness ))
  printf '%-10s %12s %12s %8s\n' "$name" "$ours" "$peer" \
    "$(awk -v o="$ours" -v p="$peer" 'BEGIN { printf "%.3fx", o / p }')"
done
