#!/usr/bin/env bash
# The bytes zerotik's display costs on the terminal (the renderer in
# process, the count-down's own drawing): a full draw at scales 1, 2 and 3, a
# minute of count-down at 80 x 25 and at scale 2, in UTF-8 and ISO-8859-15.
# At 80 x 25 a second of count-down is set against a floor under the least
# bytes that make the same visible change (goal: at most 1.1 times it).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/goal.bash
. "$root/bench/goal.bash"
bench="${SCREEN_BENCH:-$root/build/bin/screen_bench}"
[ -x "$bench" ] || { echo "no $bench: run make first" >&2; exit 1; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$bench" | tee "$out"
status=${PIPESTATUS[0]}
for set in UTF-8 ISO-8859-15; do
  ratio="$(sed -n "s/^count-down at scale 1 ($set): at least .*sent \/ least \([0-9.]*\)$/\1/p" "$out")"
  goal "a second of count-down at 80 x 25 ($set), sent / least" "$ratio" "<=" 1.1
done
[ "$status" -eq 0 ] || exit "$status"
exit "$GOAL_MISSED"
