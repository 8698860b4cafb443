#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SEEDS WORK SECONDS [libFuzzer options...]: fuzzes for SECONDS, starting from
# the seed corpus in the tree (read only) and the corpus grown by earlier runs in WORK. A crash,
# leak, timeout or broken property fails with the input saved as WORK/crash-*, for example
#   build/fuzz/bin/NAME_fuzzer build/fuzz/fuzz/work/NAME/crash-...   # replays it
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
shift 4
mkdir -p "$work/corpus"
exec "$fuzzer" "$work/corpus" "$seeds" -max_total_time="$seconds" -print_final_stats=1 \
  -timeout=10 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$work/" "$@"
