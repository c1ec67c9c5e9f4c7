#!/usr/bin/env bash
# vuosiko on a pseudo-terminal of 80 x 25 in a UTF-8 locale: the bytes it
# writes for the title screen, for one typed key and for a month display, and
# the time from Enter to the whole month on the (emulated) screen. A typed key
# costs at most 4 bytes, the month at most 1.1 times its least.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BUILD_BIN:-$root/build/bin}"
vuosiko="${VUOSIKO:-$bin/vuosiko}"
driver="$bin/vuosiko_bench"
for f in "$vuosiko" "$driver"; do
  [ -x "$f" ] || { echo "no $f: run make first" >&2; exit 1; }
done
# shellcheck source=bench/goal.bash
. "$root/bench/goal.bash"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$driver" "$vuosiko" "${ROUNDS:-50}" | tee "$out"
status=${PIPESTATUS[0]}
# The month's least is about 350 bytes: its characters, colours and moves.
goal "bytes for one typed key" "$(sed -n 's/^bytes for one typed key (echo): //p' "$out")" "<=" 4
goal "bytes for the month display" "$(sed -n 's/^bytes for the month display with the again-question: //p' "$out")" "<=" 385
[ "$status" -eq 0 ] || exit "$status"
exit "$GOAL_MISSED"
