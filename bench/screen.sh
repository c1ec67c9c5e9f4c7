#!/usr/bin/env bash
# The bytes zerotik's display costs on the terminal (the renderer in
# process, the count-down's own drawing): a full draw at scales 1, 2 and 3, a
# minute of count-down at 80 x 25 and at scale 2, in UTF-8 and ISO-8859-15.
# At 80 x 25 a second of count-down is set against a floor under the least
# bytes that make the same visible change (goal: at most 1.1 times it).
# Then zerotik as built, under callgrind on an 80 x 25 tmux pane: the
# instructions of a second of count-down, from two runs ended by Esc 10 s
# apart (goal: at most half of the 87k of the renderer that compared the
# whole screen each second).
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

zerotik="${ZEROTIK:-$root/build/bin/zerotik}"
if command -v valgrind >/dev/null && command -v tmux >/dev/null && [ -x "$zerotik" ]; then
  work="$(mktemp -d)"
  trap 'rm -f "$out"; rm -rf "$work"' EXIT
  echo "set -g status off" >"$work/tmux.conf"  # the whole 80 x 25 for the program
  printf 'pcm.!default { type null }\n' >"$work/asound.conf"
  # Counts down for $1 seconds under callgrind, then Esc.
  counted() {
    local sock="$work/$1.sock"
    tmux -S "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 \
      "exec env ALSA_CONFIG_PATH=$work/asound.conf TERM=xterm-256color valgrind --tool=callgrind --callgrind-out-file=$work/$1.out $zerotik 0 50"
    sleep "$1"
    tmux -S "$sock" send-keys Escape
    for _ in $(seq 100); do tmux -S "$sock" has-session 2>/dev/null || break; sleep 0.1; done
    tmux -S "$sock" kill-server 2>/dev/null
    sed -n 's/^summary: //p' "$work/$1.out"
  }
  counted 5 >/dev/null &
  long="$(counted 15)"
  wait
  short="$(sed -n 's/^summary: //p' "$work/5.out")"
  per_second="$(awk -v a="$short" -v b="$long" 'BEGIN { if (a && b) printf "%d", (b - a) / 10 }')"
  goal "instructions per second of count-down (callgrind)" "$per_second" "<=" 43500
else
  echo "no valgrind, tmux or $zerotik: instructions per second not measured"
fi
[ "$status" -eq 0 ] || exit "$status"
exit "$GOAL_MISSED"
