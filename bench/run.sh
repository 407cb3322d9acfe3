#!/usr/bin/env bash
# Times whole KW_TALLY runs on generated boards: 10k, 100k and 1M log lines
# at 1k different users and files, and 1k against 100k different users and
# files at 1M lines. A run whose cost grows linearly takes about ten times
# as long for ten times the lines, and about as long for more different
# users and files. Usage: bench/run.sh [BUILD_DIR]   (default build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/bench}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target KW_TALLY make_logs -j "$(nproc)" >/dev/null
tally="$(pwd)/$build/bin/KW_TALLY"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The best of three runs, in seconds.
time_run() {
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    (cd "$1" && "$tally" >/dev/null)
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-}" | awk '{t = $2 - $1; if ($3 == "" || t < $3) print t; else print $3}')
  done
  printf '%.3f' "$best"
}

printf '%-10s %-8s %-8s %10s %12s\n' lines users files seconds "us/line"
for board_size in "10000 1000 1000" "100000 1000 1000" "1000000 1000 1000" "1000000 100000 100000"; do
  read -r lines users files <<<"$board_size"
  board="$work/board_${lines}_${users}"
  mkdir -p "$board"
  "$build/bin/make_logs" "$board" "$lines" "$users" "$files"
  seconds=$(time_run "$board")
  printf '%-10s %-8s %-8s %10s %12.2f\n' "$lines" "$users" "$files" "$seconds" \
    "$(echo "$seconds $lines" | awk '{print $1 * 1e6 / $2}')"
done
