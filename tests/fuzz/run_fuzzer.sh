#!/usr/bin/env bash
# Runs one fuzzer briefly: every input of its committed corpus, then a short
# search from there. New inputs go to a scratch folder, never into the corpus;
# an input that broke the program stays in ARTIFACT_DIR to be reproduced with
# `FUZZER INPUT` and, once fixed, kept in the corpus.
# usage: run_fuzzer.sh FUZZER CORPUS_DIR SECONDS ARTIFACT_DIR
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=$3 artifacts=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$artifacts"
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$work/corpus" "$corpus" >"$work/log" 2>&1 || status=$?
# The search's progress is long; its end tells the figures, or what broke and where.
if [ "$status" -ne 0 ]; then
  grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED)' "$work/log" | tail -n 80 || true
else
  tail -n 12 "$work/log"
fi
exit "$status"
