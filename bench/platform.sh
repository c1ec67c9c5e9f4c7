#!/usr/bin/env bash
# The terminal platform: bytes sent to the terminal for a full draw of the
# timer's display and for one changed big digit; the latency of tone on and
# off, and of a tone after a silence long enough for the device to stop,
# measured in the audio that ALSA's file plugin captures (its own
# configuration, in a temporary directory: nothing is played).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="${PLATFORM_BENCH:-$root/build/bin/platform_bench}"
[ -x "$bench" ] || { echo "no $bench: run make first" >&2; exit 1; }
"$bench"
