#!/usr/bin/env bash
# Replays every fuzz target's corpus, then fuzzes each target for a while:
#   fuzz/run_fuzzers.sh <build directory> <seconds per target> [target...]
# New inputs go to a scratch directory, so the committed corpora stay as they are; a finding
# is kept there as crash-* / leak-* / timeout-* and ends the script with a failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="$2"
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then
  for corpus in "$here"/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi
scratch="$(mktemp -d)"
status=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/$target"
  mkdir -p "$scratch/$target"
  echo "== $target: replaying $(ls "$here/corpus/$target" | wc -l) inputs"
  if ! "$binary" -runs=0 "$here/corpus/$target" >"$scratch/$target.replay.log" 2>&1; then
    tail -n 40 "$scratch/$target.replay.log"
    status=1
    continue
  fi
  if ((seconds > 0)); then
    if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=4096 \
        -artifact_prefix="$scratch/$target/" -print_final_stats=1 \
        "$scratch/$target" "$here/corpus/$target" >"$scratch/$target.log" 2>&1; then
      grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$scratch/$target.log" |
        tr '\n' ' '
      echo
    else
      tail -n 60 "$scratch/$target.log"
      echo "finding kept in $scratch/$target/"
      status=1
    fi
  fi
done
if ((status == 0)); then rm -rf "$scratch"; fi
exit "$status"
