#!/usr/bin/env bash
# Start-up of the two screen programs against /bin/true, in instructions
# (callgrind, which repeats exactly from run to run), in C.UTF-8:
#  - help without a terminal, `zerotik /?` and `vuosiko ?` (it goes to
#    standard error): goal at most 2.5 x /bin/true;
#  - the first screen on a pseudo-terminal of 80 x 25 (tmux), `zerotik 5 0`
#    and vuosiko's prompt: every instruction until the program first waits
#    (ppoll) after its first write to the terminal; goal at most 3 x /bin/true.
# mongrid's start-up is in bench/mongrid.sh.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/goal.bash
. "$root/bench/goal.bash"
bin="${BUILD_BIN:-$root/build/bin}"
zerotik="${ZEROTIK:-$bin/zerotik}"
vuosiko="${VUOSIKO:-$bin/vuosiko}"
for f in "$zerotik" "$vuosiko"; do
  [ -x "$f" ] || { echo "no $f: run make first" >&2; exit 1; }
done

# Without a controlling terminal the help goes to standard error, which is discarded.
if [ -z "${STARTUP_BENCH_DETACHED:-}" ]; then
  STARTUP_BENCH_DETACHED=1 exec setsid -w bash "$0" "$@"
fi

export LC_ALL=C.UTF-8
work="$(mktemp -d)"
sock="$work/tmux.sock"
trap 'tmux -S "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

# a / b with two decimals; nothing when either is missing.
ratio() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / b }'; }

# Instructions of a whole run.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" >/dev/null 2>"$work/cg.err" </dev/null
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err"
}

# Instructions to the first screen: callgrind dumps its counts before every
# write and every ppoll; they are summed up to the first ppoll that follows a
# write. Ends the program with Esc.
first_screen() {
  rm -f "$work"/fs.out*
  tmux -S "$sock" new-session -d -x 80 -y 25 \
    "exec env TERM=xterm-256color valgrind --tool=callgrind --dump-before=write --dump-before=ppoll \
       --callgrind-out-file=$work/fs.out $* 2>$work/fs.err"
  local i
  for ((i = 0; i < 100; i++)); do
    grep -qs 'dump-before=ppoll' "$work"/fs.out.* && grep -qs 'dump-before=write' "$work"/fs.out.* && break
    sleep 0.1
  done
  sleep 0.5
  tmux -S "$sock" send-keys Escape
  for ((i = 0; i < 50; i++)); do
    tmux -S "$sock" has-session 2>/dev/null || break
    sleep 0.1
  done
  tmux -S "$sock" kill-server 2>/dev/null
  local n f sum=0 wrote=0
  for ((n = 1; ; n++)); do
    f="$work/fs.out.$n"
    [ -e "$f" ] || return
    sum=$((sum + $(sed -n 's/^totals: //p' "$f")))
    grep -q 'dump-before=write' "$f" && wrote=1
    if [ "$wrote" = 1 ] && grep -q 'dump-before=ppoll' "$f"; then
      echo "$sum"
      return
    fi
  done
}

echo "-- start-up instructions (callgrind)"
true_ir="$(instructions /bin/true)"
zhelp="$(instructions "$zerotik" "/?")"
vhelp="$(instructions "$vuosiko" "?")"
printf '%12s  %s\n' "$true_ir" /bin/true "$zhelp" "zerotik /?" "$vhelp" "vuosiko ?"
goal "zerotik /? instructions / true" "$(ratio "$zhelp" "$true_ir")" "<=" 2.5
goal "vuosiko ? instructions / true" "$(ratio "$vhelp" "$true_ir")" "<=" 2.5

echo
echo "-- instructions to the first screen (callgrind, 80 x 25)"
zfirst="$(first_screen "$zerotik" 5 0)"
vfirst="$(first_screen "$vuosiko")"
printf '%12s  %s\n' "$zfirst" "zerotik 5 0" "$vfirst" "vuosiko, its prompt"
goal "zerotik 5 0, first screen / true" "$(ratio "$zfirst" "$true_ir")" "<=" 3
goal "vuosiko's prompt, first screen / true" "$(ratio "$vfirst" "$true_ir")" "<=" 3
exit "$GOAL_MISSED"
