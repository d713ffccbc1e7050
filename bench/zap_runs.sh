#!/usr/bin/env bash
# Runs the zap benchmark in several fresh processes, each doing its zaps on both clip kinds, and
# prints each process's figures with the machine's load at its start.
#   bench/zap_runs.sh [build dir] [processes]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
for i in $(seq 1 "$runs"); do
  echo "== process $i, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  QT_QPA_PLATFORM=offscreen "$build/bench/orvane_bench" --benchmark_filter='BM_ZapToFirstFrame' \
    --benchmark_format=console 2>&1 | grep -E '^BM_|error' || true
done
