#!/usr/bin/env bash
# vuosiko on a pseudo-terminal of 80 x 25 in a UTF-8 locale: the bytes it
# writes for the title screen, for one typed key and for a month display, and
# the time from Enter to the whole month on the (emulated) screen. No goal is
# set for these figures: they are reported to be compared between versions.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BUILD_BIN:-$root/build/bin}"
vuosiko="${VUOSIKO:-$bin/vuosiko}"
driver="$bin/vuosiko_bench"
for f in "$vuosiko" "$driver"; do
  [ -x "$f" ] || { echo "no $f: run make first" >&2; exit 1; }
done
"$driver" "$vuosiko" "${ROUNDS:-50}"
echo "(no goals set for vuosiko's figures)"
