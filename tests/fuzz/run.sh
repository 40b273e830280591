#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its seeds: the kept corpus
# folder and the files a glob names. New inputs go to a scratch folder, so
# the tree is never written. Fails on any crash, leak or timeout found.
# Usage: run.sh TARGET SECONDS CORPUS_DIR 'GLOB'
set -euo pipefail
target=${1:?target} seconds=${2:?seconds} corpus=${3:?corpus folder} glob=${4:?seed glob}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/new" "$scratch/seeds"
cp "$corpus"/* "$scratch/seeds/"
# shellcheck disable=SC2086  # the glob is meant to expand here
cp $glob "$scratch/seeds/"
echo "seeds: $(ls "$scratch/seeds" | wc -l) files"

# Every kept input must pass on its own first: they include inputs that once
# crashed a decoder.
"$target" -runs=0 "$scratch/seeds" 2>"$scratch/replay.log" || { cat "$scratch/replay.log" >&2; exit 1; }

status=0
"$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/" -print_final_stats=1 "$scratch/new" "$scratch/seeds" 2>"$scratch/fuzz.log" || status=$?
grep -E '^(stat::|Done|#[0-9]+ +DONE)' "$scratch/fuzz.log" || true
if [[ $status != 0 ]]; then
    tail -n 60 "$scratch/fuzz.log" >&2
    for artifact in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-*; do
        [[ -e $artifact ]] || continue
        echo "input that failed, as base64 (keep it under $corpus once fixed):" >&2
        base64 "$artifact" >&2
    done
    exit 1
fi
