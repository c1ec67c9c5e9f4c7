#!/usr/bin/env bash
# A large paste (4 and 16 MiB of text, no line end) into zerotik's count-down
# and vuosiko's date prompt on a pseudo-terminal, then a key or a signal: the
# time until it acts (zerotik gone after Esc, vuosiko's message after Enter,
# vuosiko gone after Ctrl-C or SIGTERM; goal: under 1 s, whatever came before)
# and how much the paste grew the program's peak memory, VmHWM (goal: at most
# 2 MiB). Also a paste of lines into vuosiko (each a rejected date), then a
# date typed: the time until its month shows. The worst of ROUNDS runs
# (default 3) of each.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/goal.bash
. "$root/bench/goal.bash"
bin="${BUILD_BIN:-$root/build/bin}"
zerotik="${ZEROTIK:-$bin/zerotik}"
vuosiko="${VUOSIKO:-$bin/vuosiko}"
driver="$bin/type_ahead_bench"
for f in "$zerotik" "$vuosiko" "$driver"; do
  [ -x "$f" ] || { echo "no $f: run make test-main first" >&2; exit 1; }
done

figures="$("$driver" "$zerotik" "$vuosiko" "${ROUNDS:-3}")"
driver_status=$?
figure() { awk -v n="$1" '$1 == n { print $2 }' <<<"$figures"; }

for case in zerotik_countdown_4MiB_esc zerotik_countdown_16MiB_esc vuosiko_prompt_4MiB_enter \
            vuosiko_prompt_16MiB_enter vuosiko_prompt_4MiB_ctrl_c vuosiko_prompt_16MiB_sigterm \
            vuosiko_prompt_4MiB_lines_date; do
  goal "$case: key to its effect" "$(figure "${case}_key_ms")" "<" 1000 " ms"
  goal "$case: peak memory growth" "$(figure "${case}_peak_growth_kib")" "<=" 2048 " KiB"
  paste_ms="$(figure "${case}_paste_ms")"
  [ -z "$paste_ms" ] || no_goal "$case: the paste written in" "$paste_ms" " ms"
done
[ "$driver_status" = 0 ] || GOAL_MISSED=1
exit "$GOAL_MISSED"
