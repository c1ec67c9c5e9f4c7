#!/usr/bin/env bash
# Start-up cost of mongrid against /bin/true and cal: wall time (hyperfine),
# instructions (callgrind, which repeats exactly from run to run), peak memory
# and the number of write calls for the largest sheet, each against its goal
# in C.UTF-8: at most 2.0 x the instructions of /bin/true (a dynamically
# linked C program that only reads the locale needs 1.46 x) and at most 0.5 x
# those of cal 7 1994, no more peak memory than cal, at most 16 write calls;
# the largest sheet (/w50 /b255) at most 4 instructions per byte it prints.
# Wall time is reported beside them, with no goal.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/goal.bash
. "$root/bench/goal.bash"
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
  --export-markdown "$work/time.md" --export-csv "$work/time.csv" "${commands[@]}" >/dev/null
cat "$work/time.md"
# Mean seconds of a command, from hyperfine's table.
mean() { awk -F, -v c="$1" '$1 == c { print $2 }' "$work/time.csv"; }
# a / b with $3 decimals (2 unless given); nothing when either is missing.
ratio() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" -v d="${3:-2}" 'BEGIN { printf "%." d "f\n", a / b }'; }
no_goal "mongrid 7 1994 time / true" "$(ratio "$(mean "$small")" "$(mean /bin/true)")"
[ -n "$cal" ] && no_goal "mongrid 7 1994 time / cal 7 1994" "$(ratio "$(mean "$small")" "$(mean "$cal 7 1994")")"

echo
echo "-- instructions (callgrind)"
declare -A instructions
for c in "${commands[@]}"; do
  # shellcheck disable=SC2086
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" $c >/dev/null 2>"$work/cg.err" </dev/null
  instructions[$c]="$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err")"
  printf '%12s  %s\n' "${instructions[$c]}" "$c"
done
goal "mongrid 7 1994 instructions / true" "$(ratio "${instructions[$small]}" "${instructions[/bin/true]}")" "<=" 2.0
[ -n "$cal" ] && goal "mongrid 7 1994 instructions / cal 7 1994" \
  "$(ratio "${instructions[$small]}" "${instructions[$cal 7 1994]}" 3)" "<=" 0.5
# shellcheck disable=SC2086
large_bytes="$($large </dev/null 2>/dev/null | wc -c)"
no_goal "largest sheet's output" "$large_bytes" " bytes"
goal "largest sheet, instructions per output byte" "$(ratio "${instructions[$large]}" "$large_bytes")" "<=" 4

echo
echo "-- peak memory (maximum resident set, KiB)"
declare -A peak
for c in "${commands[@]}"; do
  if [ -x /usr/bin/time ]; then
    # shellcheck disable=SC2086
    kib="$(/usr/bin/time -f %M $c 2>&1 >/dev/null </dev/null | tail -1)"
  else
    # shellcheck disable=SC2086
    valgrind --tool=massif --pages-as-heap=yes --massif-out-file="$work/ms.out" $c >/dev/null 2>&1 </dev/null
    kib="$(sed -n 's/^mem_heap_B=//p' "$work/ms.out" | sort -n | tail -1 | awk '{ print int($1 / 1024) }')"
  fi
  peak[$c]="$kib"
  printf '%12s  %s\n' "$kib" "$c"
done
[ -n "$cal" ] && goal "mongrid 7 1994 peak memory" "${peak[$small]}" "<=" "${peak[$cal 7 1994]}" " KiB"

echo
echo "-- write calls for the largest sheet"
# shellcheck disable=SC2086
strace -f -c -e trace=write -o "$work/strace.txt" $large >/dev/null 2>&1 </dev/null
goal "write calls" "$(awk '$NF == "write" { print $(NF-1) }' "$work/strace.txt")" "<=" 16
exit "$GOAL_MISSED"
