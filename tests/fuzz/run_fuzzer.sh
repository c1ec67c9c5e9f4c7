#!/usr/bin/env bash
# Runs one fuzzer briefly: every input of its committed corpus, then a short
# search from there. New inputs go to a scratch folder, never into the corpus.
# usage: run_fuzzer.sh FUZZER CORPUS_DIR SECONDS
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$scratch/" "$scratch" "$corpus" 2>&1 | tail -n 15
