#!/usr/bin/env bash
# Builds the stack fixtures as image objects under the names the analysis
# reads and checks that scripts/stack-usage --check reports each fault they
# hold (an entry point, an SMI handler over its limit, a recursion), accepts the
# format engine's re-entry and a tail jump from a large frame, and fails.
#   reports_faults.sh CLANG OUTPUT_DIR
set -euo pipefail
clang=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
obj="$out/image/obj"
rm -rf "$out"
mkdir -p "$obj"
compile() {  # compile SOURCE OBJECT_NAME
  "$clang" --target=x86_64-unknown-windows -ffreestanding -fno-exceptions -fstack-usage -mno-stack-arg-probe -O1 \
    -c "$here/$1" -o "$obj/$2.obj"
}
compile fixture_entry.cc notifier_entry.cpp
compile fixture_setup.cc notifier_setup.cpp
compile fixture_to_text_table.cc devpath_to_text_table.cpp
compile fixture_from_text_table.cc devpath_from_text_table.cpp
compile fixture_conversions.cc text_firmware_conversions.cpp
compile fixture_format.cc text_format.cpp
status=0
report=$("$here/../../scripts/stack-usage" --check "$out" 2>&1) || status=$?
echo "$report"
fail() { echo "reports_faults: $1" >&2; exit 1; }
[ "$status" -eq 1 ] || fail "expected exit status 1, got $status"
grep -q '^stack-usage: NotifierEntry: [0-9]* bytes, limit 6144$' <<<"$report" || fail "entry point not reported"
grep -q '^stack-usage: LargeHandler: [0-9]* bytes, limit 256$' <<<"$report" || fail "large handler not reported"
grep -q 'SmallHandler.*OVER' <<<"$report" && fail "small handler reported"
grep -q 'TailHandler.*OVER' <<<"$report" && fail "a tail jump's target counted on top of its caller's frame"
grep -q '^ *176  TailHandler$' <<<"$report" || fail "a tail jump's target not followed"
grep -q '^stack-usage: recursion through P[io]ng$' <<<"$report" || fail "recursion not reported"
grep -q 'recursion through Fixture' <<<"$report" && fail "the engine's re-entry reported as recursion"
grep -q "FixtureEngine -> FixtureConversion -> (engine re-entered) -> FixtureEngine" <<<"$report" || fail "the engine's re-entry not followed"
grep -q "^stack-usage: dynamic frame (alloca or variable array): Growing$" <<<"$report" || fail "dynamic frame not reported"
echo "reports_faults: every fault reported"
