#!/usr/bin/env bash
# Start-up cost of mongrid against /bin/true and cal: wall time (hyperfine),
# instructions (callgrind, which repeats exactly from run to run), peak memory
# and the number of write calls for the largest sheet. Goals, in C.UTF-8: at
# most 2.0 x the instructions of /bin/true (a dynamically linked C program
# that only reads the locale needs 1.46 x) and at most 0.5 x those of
# cal 7 1994, no more peak memory than cal, at most 16 write calls.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mongrid="${MONGRID:-$root/build/bin/mongrid}"

# Without a controlling terminal the banner and notice go to standard error,
# which the tools below discard, instead of onto the user's terminal.
if [ -z "${MONGRID_BENCH_DETACHED:-}" ]; then
  MONGRID_BENCH_DETACHED=1 exec setsid -w bash "$0" "$@"
fi

export LC_ALL=C.UTF-8
[ -x "$mongrid" ] || { echo "no $mongrid: run make first" >&2; exit 1; }
cal="$(command -v cal || true)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

small="$mongrid 7 1994"
large="$mongrid /w50 /b255 7 1994"
commands=("/bin/true" "$small" "$large")
[ -n "$cal" ] && commands+=("$cal 7 1994") || echo "cal not found (Debian package ncal): left out"

echo "-- wall time, output to /dev/null"
hyperfine --shell=none --warmup 20 --runs 300 --output=null --style basic \
  --export-markdown "$work/time.md" "${commands[@]}" >/dev/null
cat "$work/time.md"

echo
echo "-- instructions (callgrind)"
declare -A instructions
for c in "${commands[@]}"; do
  # shellcheck disable=SC2086
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" $c >/dev/null 2>"$work/cg.err" </dev/null
  instructions[$c]="$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err")"
  printf '%12s  %s\n' "${instructions[$c]}" "$c"
done
status=0
goal() {  # name, ratio, most
  local verdict=ok
  awk -v r="$2" -v g="$3" 'BEGIN { exit !(r <= g) }' || { verdict=MISSED; status=1; }
  printf '%s: %s (goal <= %s) %s\n' "$1" "$2" "$3" "$verdict"
}
goal "mongrid 7 1994 / true" "$(awk -v m="${instructions[$small]}" -v t="${instructions[/bin/true]}" \
  'BEGIN { printf "%.2f", m / t }')" 2.0
[ -n "$cal" ] && goal "mongrid 7 1994 / cal 7 1994" "$(awk -v m="${instructions[$small]}" \
  -v c="${instructions[$cal 7 1994]}" 'BEGIN { printf "%.3f", m / c }')" 0.5

echo
echo "-- peak memory (maximum resident set, KiB)"
for c in "${commands[@]}"; do
  if [ -x /usr/bin/time ]; then
    # shellcheck disable=SC2086
    kib="$(/usr/bin/time -f %M $c 2>&1 >/dev/null </dev/null | tail -1)"
  else
    # shellcheck disable=SC2086
    valgrind --tool=massif --pages-as-heap=yes --massif-out-file="$work/ms.out" $c >/dev/null 2>&1 </dev/null
    kib="$(sed -n 's/^mem_heap_B=//p' "$work/ms.out" | sort -n | tail -1 | awk '{ print int($1 / 1024) }')"
  fi
  printf '%12s  %s\n' "$kib" "$c"
done

echo
echo "-- write calls for the largest sheet (goal <= 16)"
# shellcheck disable=SC2086
strace -f -c -e trace=write -o "$work/strace.txt" $large >/dev/null 2>&1 </dev/null
awk '$NF == "write" { print $(NF-1) " write calls" }' "$work/strace.txt"
exit $status
