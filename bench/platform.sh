#!/usr/bin/env bash
# The terminal platform: bytes sent to the terminal for a full draw of the
# timer's display and for one changed big digit; the latency of tone on and
# off, and of a tone after a silence long enough for the device to stop,
# measured in the audio that ALSA's file plugin captures (its own
# configuration, in a temporary directory: nothing is played). The restart's
# latency has a goal of about 30 ms (taken as at most 30 ms on the mean).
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
restart="$(sed -n 's/^tone on after .*in the file \([0-9.]*\) ms after it (mean).*/\1/p' "$out")"
goal "tone after a stopped device, mean latency" "$restart" "<=" 30 " ms"
[ "$status" -eq 0 ] || exit "$status"
exit "$GOAL_MISSED"
