#!/usr/bin/env bash
# The terminal platform: bytes sent to the terminal for a full draw of the
# timer's display and for one changed big digit; when a tone on or off is
# heard after it was asked for, also of a tone after a silence long enough for
# the device to stop, as a sound card at its real pace plays what the speaker
# writes (ALSA's file plugin into a FIFO, in its own configuration in a
# temporary directory: nothing is played). The speaker is designed to sound a
# change settle + ahead (55 ms) after it is asked for, under 60 ms: the goal
# for each of the three, on the mean.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/goal.bash
. "$root/bench/goal.bash"
bench="${PLATFORM_BENCH:-$root/build/bin/platform_bench}"
[ -x "$bench" ] || { echo "no $bench: run make first" >&2; exit 1; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$bench" | tee "$out"
status=${PIPESTATUS[0]}
# The mean of the line that begins with $1.
mean() { awk -v what="$1" 'index($0, what) == 1 { sub(/.*: sounds /, ""); print $1; exit }' "$out"; }
goal "tone on, mean latency" "$(mean "tone on :")" "<=" 60 " ms"
goal "tone off, mean latency" "$(mean "tone off:")" "<=" 60 " ms"
goal "tone after a stopped device, mean latency" "$(mean "tone on after")" "<=" 60 " ms"
[ "$status" -eq 0 ] || exit "$status"
exit "$GOAL_MISSED"
