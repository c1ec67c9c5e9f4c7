# Sourced by the benchmark scripts: each figure printed beside its goal, with
# a clear verdict. Misses are also noted in $BENCH_MISSED (set by bench/run)
# for the summary at the end, and GOAL_MISSED becomes 1: the scripts end with
# it as their exit status.
GOAL_MISSED=0

# goal LABEL VALUE OP LIMIT [UNIT]
#   OP is one of <= < >= > ==; VALUE may be empty when the figure could not be measured.
goal() {
  local label=$1 value=$2 op=$3 limit=$4 unit=${5:-} verdict
  if [ -z "$value" ]; then
    verdict="NOT MEASURED"
  elif awk -v v="$value" -v l="$limit" -v op="$op" 'BEGIN {
         v += 0; l += 0
         exit !((op == "<=" && v <= l) || (op == "<" && v < l) || (op == ">=" && v >= l) ||
                (op == ">" && v > l) || (op == "==" && v == l)) }'; then
    verdict="met"
  else
    verdict="MISSED"
  fi
  printf '%s: %s%s (goal %s %s%s): %s\n' "$label" "${value:-?}" "$unit" "$op" "$limit" "$unit" "$verdict"
  [ "$verdict" = met ] || GOAL_MISSED=1
  if [ "$verdict" != met ] && [ -n "${BENCH_MISSED:-}" ]; then
    printf '%s: %s: %s%s, goal %s %s%s\n' "$(basename "$0" .sh)" "$label" "${value:-not measured}" "$unit" \
      "$op" "$limit" "$unit" >>"$BENCH_MISSED"
  fi
  return 0
}

# no_goal LABEL VALUE [UNIT]: a figure reported for its own sake.
no_goal() { printf '%s: %s%s (no goal)\n' "$1" "$2" "${3:-}"; }
