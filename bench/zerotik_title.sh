#!/usr/bin/env bash
# What the time left in the window's title costs: two zerotik count-downs
# side by side in tmux (whose panes keep a title stack, so the title is on),
# one as it runs by default and one with --no-title, which writes what the
# program wrote before it had a title. For TITLE_SECONDS (default 30) each
# pane's output is captured (tmux pipe-pane) and the voluntary wake-ups of
# every thread are counted. The title rides in the write of the digits, so
# it adds bytes (about 25 a second) but no wake-up (goal: at most 0.05 more
# a second than without, within the noise of the count).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/goal.bash
. "$root/bench/goal.bash"
zerotik="${ZEROTIK:-$root/build/bin/zerotik}"
[ -x "$zerotik" ] || { echo "no $zerotik: run make first" >&2; exit 1; }
command -v tmux >/dev/null || { echo "no tmux: make deps-bench installs it" >&2; exit 1; }

source "$root/bench/zerotik_session.bash"
sound_into /dev/null

wakeups() { awk '/^voluntary_ctxt_switches/ { sum += $2 } END { print sum }' /proc/"$1"/task/*/status; }
now_ns() { date +%s%N; }

seconds="${TITLE_SECONDS:-30}"
echo "-- $seconds s of count-down, with the title and with --no-title"
tpid="$(start_named titled "$zerotik" 5 0)"
npid="$(start_named plain "$zerotik" --no-title 5 0)"
sleep 1.5
tmux -S "$sock" pipe-pane -t titled -o "cat >$work/titled.out"
tmux -S "$sock" pipe-pane -t plain -o "cat >$work/plain.out"
tw0="$(wakeups "$tpid")" nw0="$(wakeups "$npid")" t0="$(now_ns)"
sleep "$seconds"
tw1="$(wakeups "$tpid")" nw1="$(wakeups "$npid")" t1="$(now_ns)"
tmux -S "$sock" pipe-pane -t titled
tmux -S "$sock" pipe-pane -t plain
tmux -S "$sock" send-keys -t titled Escape
tmux -S "$sock" send-keys -t plain Escape
wait_end "$tpid" 5 || echo "zerotik did not end on Esc"
wait_end "$npid" 5 || echo "zerotik --no-title did not end on Esc"

tb="$(stat -c %s "$work/titled.out")" nb="$(stat -c %s "$work/plain.out")"
titles="$(grep -ao $'\e]2;[0-9:]* zerotik' "$work/titled.out" | wc -l)"
read -r tbps nbps extra trate nrate wextra < <(awk -v tb="$tb" -v nb="$nb" -v tw="$((tw1 - tw0))" \
  -v nw="$((nw1 - nw0))" -v t="$((t1 - t0))" 'BEGIN {
  s = t / 1e9
  printf "%.1f %.1f %.1f %.3f %.3f %.3f\n", tb / s, nb / s, (tb - nb) / s, tw / s, nw / s, (tw - nw) / s }')
no_goal "titles set in $seconds s" "$titles"
no_goal "bytes per second of count-down, with --no-title (as before the title)" "$nbps"
no_goal "bytes per second of count-down, with the title" "$tbps"
no_goal "extra bytes per second for the title" "$extra"
no_goal "voluntary wake-ups per second, every thread, --no-title" "$nrate"
no_goal "voluntary wake-ups per second, every thread, with the title" "$trate"
goal "extra wake-ups per second for the title" "$wextra" "<=" 0.05
exit "$GOAL_MISSED"
