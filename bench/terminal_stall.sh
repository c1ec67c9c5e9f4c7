#!/usr/bin/env bash
# zerotik and vuosiko on a pseudo-terminal that stops reading (as a stopped
# tmux server or a stalled ssh connection does): the time from SIGTERM, SIGINT
# or Esc to the end of the program, which must not wait for the terminal.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${BUILD_BIN:-$root/build/bin}"
zerotik="${ZEROTIK:-$bin/zerotik}"
vuosiko="${VUOSIKO:-$bin/vuosiko}"
driver="$bin/stalled_terminal_bench"
for f in "$zerotik" "$vuosiko" "$driver"; do
  [ -x "$f" ] || { echo "no $f: run make first" >&2; exit 1; }
done
"$driver" "$zerotik" "$vuosiko" "${ROUNDS:-5}"
