#!/usr/bin/env bash
# Runs each fuzz target for a bounded time: run.sh BUILD_DIR SECONDS.
# New inputs go to BUILD_DIR/corpus/<target> (the committed seeds in
# fuzz/corpus/<target> are only read); a failing input is kept as
# BUILD_DIR/artifacts/<target>-crash-... and ends the run with its report.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=$2
seeds=$(cd "$(dirname "$0")/corpus" && pwd)

# The targets that touch files work under here.
export TMPDIR=$build/work
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR" "$build/artifacts"

run() {
  local target=$1 max_len=$2
  mkdir -p "$build/corpus/$target"
  echo "== $target, $seconds s"
  "$build/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "$seeds/$target" 2>&1 |
    grep -v -E '^(#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)|"|###### )' || return 1
}

status=0
run text_reader_fuzzer 4096 || status=1
run key_decoder_fuzzer 256 || status=1
run analysis_fuzzer 8192 || status=1
rm -rf "$TMPDIR"
exit $status
