#!/usr/bin/env bash
# Counts the instructions of one power-button dispatch (PowerEventHandler) on
# the host build, with the command service at entries 1, 16 and 64 of the SMST
# configuration table, under valgrind's callgrind.
#
#   scripts/count-dispatch.sh [BUILD_DIR] [POSITION...]
#
# BUILD_DIR defaults to build/default and must hold bin/dispatch_count (target
# dispatch_count). For each position it prints the instructions inside
# PowerEventHandler (inclusive), the part spent in the simulated platform's
# OpenInterface and SendCommand, and the difference: the module's own share.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
shift || true
positions=("$@")
[ ${#positions[@]} -gt 0 ] || positions=(1 16 64)
driver="$build/bin/dispatch_count"
[ -x "$driver" ] || { echo "count-dispatch: $driver not built (target dispatch_count)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "count-dispatch: valgrind not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The inclusive count of the function whose name (after "file:") starts with $2.
inclusive() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    awk -v name="$2" '{
      line = $0; sub(/^ +/, "", line); split(line, f, " ");
      count = f[1]; gsub(",", "", count);
      rest = substr(line, index(line, ":") + 1);
      if (!done && index(rest, name) == 1 &&
          line ~ /(sim_platform|command_service|handlers)\.cpp:/) {
        print count; done = 1
      }
    }'
}

printf '%-9s %12s %10s %8s\n' position handler platform module
for position in "${positions[@]}"; do
  file="$out/callgrind.$position"
  # Collection is off at start; the driver switches it on around one dispatch.
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
    "$driver" "$position" >/dev/null 2>"$out/log.$position" ||
    { cat "$out/log.$position" >&2; exit 1; }
  handler=$(inclusive "$file" "PowerEventHandler")
  open=$(inclusive "$file" "SimPlatform::Callbacks::OpenInterface")
  send=$(inclusive "$file" "SimPlatform::Callbacks::SendCommand")
  platform=$(( ${open:-0} + ${send:-0} ))
  printf '%-9s %12s %10s %8s\n' "$position" "$handler" "$platform" $(( handler - platform ))
done
