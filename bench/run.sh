#!/usr/bin/env bash
# The benchmark of KW_TALLY, in one run: a Release build, generated boards in
# the build folder (made only when missing; make clean removes them), and
# rounds over all boards, each round timing side by side on each board
#   - KW_TALLY;
#   - the one-pass ideal tally (bench/ideal_tally.cpp), the least work that
#     gives the same three reports, checked once per board to write them
#     byte for byte as KW_TALLY does (bench/ideal_agree.sh);
#   - the reading floor: wc -l and cat > /dev/null over the bytes KW_TALLY
#     reads, each log once, as it reads each once;
#   - bench/pipeline.sh, the same top lists with awk, sort and head
#     (standard boards only).
# The tables give the median, min and max of the rounds. Each command's peak
# memory comes from /usr/bin/time -v (a pipeline's: its largest process).
# Prints the boards
# table (speed against the floor and the pipeline), the scaling table
# (time against lines and against different users and files) and the ideal
# table (KW_TALLY against the one-pass ideal), then how the
# figures stand against the targets (each with how far it is from it), then
# the perftests beside the hot paths (ns per line of each path, with and
# without its trick), also as built with KW_PORTABLE, in a second Release
# build beside BUILD_DIR (BUILD_DIR-portable).
#
#   bench/run.sh [--quick] [BUILD_DIR]     BUILD_DIR defaults to build/release
#   KW_BENCH_DIR=/somewhere bench/run.sh   the boards' folder (default bench
#                                          beside BUILD_DIR: build/bench)
#   KW_BENCH_BEFORE=/some/KW_TALLY bench/run.sh
#                                          also times that KW_TALLY (an earlier
#                                          build) side by side with this one, and
#                                          checks on every board that both leave
#                                          the same reports byte for byte
#
# --quick leaves out the 1 GB board and runs three repetitions. It installs
# nothing: a missing tool ends it before anything is built or made.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
source_dir="$(pwd)"

quick=0
if [ "${1:-}" = "--quick" ]; then
  quick=1
  shift
fi
build="$(realpath -m "${1:-build/release}")"
boards="$(realpath -m "${KW_BENCH_DIR:-$build/../bench}")"
# In the source tree only inside the build folder, which git and the
# packaging test's copy of the sources leave out.
case "$boards/" in
  "$(dirname "$build")"/*) ;;
  "$source_dir"/*) echo "KW_BENCH_DIR must lie in the build folder or outside the source tree" >&2; exit 2 ;;
esac

# name lines users files repetitions kind; kind "board" runs the pipeline too.
sets=(
  "10MB 250000 5000 10000 5 board"
  "100MB 2500000 5000 10000 5 board"
  "1GB 25000000 5000 10000 5 board"
  "lines-1x 1000000 1000 1000 5 scaling"
  "lines-4x 4000000 1000 1000 5 scaling"
  "lines-16x 16000000 1000 1000 5 scaling"
  "users-100k 4000000 100000 100000 5 scaling"
  "users-200k 4000000 200000 200000 5 scaling"
  "keys-1k 2000000 1000 1000 5 keys"
  "keys-20k 2000000 20000 200000 5 keys"
  "keys-100k 2000000 100000 100000 5 keys"
)

# ---- tools ----------------------------------------------------------------

# The pipeline is timed with mawk, the peak memory taken with GNU time.
missing=()
command -v mawk >/dev/null || missing+=(mawk)
[ -x /usr/bin/time ] || missing+=(time)
command -v cmake >/dev/null || missing+=(cmake)
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench/run.sh: missing: ${missing[*]}; install them first (apt-get install ${missing[*]})" >&2
  exit 1
fi
AWK="$(command -v mawk)"
export AWK
TIME=/usr/bin/time

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF >/dev/null
perftests=(line_perftest caller_names_perftest table_perftest sort_perftest scratch_perftest log_charset_perftest)
cmake --build "$build" --target KW_TALLY make_logs ideal_tally "${perftests[@]}" -j "$(nproc)" >/dev/null
# The perftests of the paths without vectors, linked with the libraries of
# a build made as for a processor without SSE2.
portable_build="$build-portable"
portable_perftests=(line_perftest caller_names_perftest sort_perftest log_charset_perftest)
cmake -S . -B "$portable_build" -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF -DKW_PORTABLE=ON >/dev/null
cmake --build "$portable_build" --target "${portable_perftests[@]}" -j "$(nproc)" >/dev/null
tally="$build/bin/KW_TALLY"
ideal="$build/bin/ideal_tally"
make_logs="$build/bin/make_logs"
pipeline="$source_dir/bench/pipeline.sh"
before="${KW_BENCH_BEFORE:-}"
[ -z "$before" ] || before="$(realpath "$before")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
results="$work/results"
: >"$results"
mkdir "$work/ideal-reports"  # the ideal's reports, kept apart from KW_TALLY's

# ---- boards ---------------------------------------------------------------

# A board is made again only when its arguments or the generator's source
# changed since it was made.
generator_hash="$(cksum <bench/make_logs.cpp | cut -d ' ' -f 1)"
board_wanted() {  # name lines users files
  echo "make_logs $2 $3 $4 generator $generator_hash"
}

make_boards() {
  mkdir -p "$boards"
  local need=0 set_line name lines users files reps kind
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    [ "$(cat "$boards/$name/MADE" 2>/dev/null)" = "$(board_wanted "$name" "$lines" "$users" "$files")" ] ||
      need=$((need + lines * 75))
  done
  [ "$need" -eq 0 ] && return
  local free
  free=$(df -P -B1 "$boards" | "$AWK" 'NR == 2 { print $4 }')
  if [ "$free" -lt $((need + (1 << 30))) ]; then
    echo "not enough disk in $boards: $((need >> 20)) MiB of logs and 1 GiB to spare wanted" >&2
    exit 1
  fi
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    local wanted
    wanted="$(board_wanted "$name" "$lines" "$users" "$files")"
    [ "$(cat "$boards/$name/MADE" 2>/dev/null)" = "$wanted" ] && continue
    echo "making board $name: $lines transfer and caller lines, $users users, $files files ..."
    rm -rf "${boards:?}/$name"
    mkdir -p "$boards/$name"
    "$make_logs" "$boards/$name" "$lines" "$users" "$files"
    echo "$wanted" >"$boards/$name/MADE"
  done
}

# ---- measuring ------------------------------------------------------------

# Runs a command in a board's directory and appends "set tool seconds rss_kb"
# to the results.
measure() {  # set tool command...
  local set="$1" tool="$2"
  shift 2
  local start end rss
  start=$EPOCHREALTIME
  (cd "$boards/$set" && "$TIME" -v -o "$work/time.out" "$@" >/dev/null 2>"$work/stderr") ||
    { echo "$tool failed on $set:" >&2; cat "$work/stderr" "$work/time.out" >&2; exit 1; }
  end=$EPOCHREALTIME
  rss=$("$AWK" '/Maximum resident set size/ { print $NF }' "$work/time.out")
  echo "$set $tool $(echo "$start $end" | "$AWK" '{ printf "%.4f", $2 - $1 }') $rss" >>"$results"
}

both_logs=(FILES.LOG ACTIVITY.LOG)

reports=(KW_UP10.TXT KW_DN10.TXT KW_DNFIL.TXT)

# The earlier build, and in the first round the check that it leaves the
# reports KW_TALLY, run just before it, left.
measure_before() {  # name round
  local name="$1" round="$2"
  if [ "$round" = 1 ]; then (cd "$boards/$name" && cat "${reports[@]}") >"$work/$name.reports"; fi
  measure "$name" before "$before"
  if [ "$round" = 1 ]; then
    if (cd "$boards/$name" && cat "${reports[@]}") | cmp -s - "$work/$name.reports"; then
      echo "$name same" >>"$work/same"
    else
      echo "$name DIFFERENT" >>"$work/same"
    fi
  fi
}

# One round of a board: each command once, side by side. The tallies take
# turns at running first: the first pays for new memory that the system
# has to clear and a virtual machine's host often to back again, while the
# next ones get the memory the first gave back, which is faster to have
# (on the users-100k board after the lines-16x board, seven times, the same
# build took 0.376 s when it ran first and 0.368 s when it ran again right
# after, medians; 0.403 against 0.369 at the most). Round 1 has KW_TALLY
# first, for the check of the earlier build's reports.
run_round() {  # name kind round
  local name="$1" kind="$2" round="$3"
  local tallies=(KW_TALLY) i
  if [ -n "$before" ]; then tallies+=(before); fi
  tallies+=(ideal)
  for ((i = 0; i < ${#tallies[@]}; i++)); do
    case "${tallies[(i + round - 1) % ${#tallies[@]}]}" in
      KW_TALLY) measure "$name" KW_TALLY "$tally" ;;
      before) measure_before "$name" "$round" ;;
      ideal) measure "$name" ideal "$ideal" --into="$work/ideal-reports" ;;
    esac
  done
  measure "$name" wc wc -l "${both_logs[@]}"
  measure "$name" cat cat "${both_logs[@]}"
  if [ "$kind" = board ]; then measure "$name" pipeline "$pipeline" FILES.LOG ACTIVITY.LOG; fi
}

# The rounds go over all boards in turn, so that a machine that is slower
# for a while slows every board alike instead of the one timed just then;
# a board takes part in as many rounds as its repetitions.
run_rounds() {
  local set_line name lines users files reps kind most=0 r
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    cat "$boards/$name"/*.LOG >/dev/null  # into the page cache
    [ "$reps" -gt "$most" ] && most=$reps
  done
  for ((r = 1; r <= most; r++)); do
    echo "timing, round $r of $most ..."
    for set_line in "${sets[@]}"; do
      read -r name lines users files reps kind <<<"$set_line"
      if [ "$r" -le "$reps" ]; then run_round "$name" "$kind" "$r"; fi
    done
  done
}

# ---- tables ---------------------------------------------------------------

# "median min max maxrss" of one tool on one set.
stats() {  # set tool
  "$AWK" -v set="$1" -v tool="$2" '$1 == set && $2 == tool { print $3, $4 }' "$results" | sort -n |
    "$AWK" '{ t[NR] = $1; if ($2 != "-" && $2 + 0 > rss) rss = $2 + 0 }
            END { if (NR == 0) exit; m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
                  printf "%.4f %.4f %.4f %s\n", m, t[1], t[NR], rss ? rss : "-" }'
}

log_bytes() { cat "$boards/$1"/FILES.LOG "$boards/$1"/ACTIVITY.LOG | wc -c; }

mib() { [ "$1" = "-" ] && echo "-" || echo "$1" | "$AWK" '{ printf "%.1f MiB", $1 / 1024 }'; }

boards_table() {
  echo
  echo "Boards: KW_TALLY against the reading floor and the text-tool pipeline (median of the runs, min-max)"
  echo
  echo "| board | logs MB | KW_TALLY s | MB/s | ns per transfer line | wc -l s | cat s | x wc -l | x cat | pipeline s | pipeline / KW_TALLY | peak RSS KW_TALLY | peak RSS pipeline |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  local set_line name lines users files reps kind
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    [ "$kind" = board ] && grep -q "^$name " "$results" || continue
    local bytes k kmin kmax krss w c p pmin pmax prss
    bytes=$(log_bytes "$name")
    read -r k kmin kmax krss <<<"$(stats "$name" KW_TALLY)"
    read -r w _ _ _ <<<"$(stats "$name" wc)"
    read -r c _ _ _ <<<"$(stats "$name" cat)"
    read -r p pmin pmax prss <<<"$(stats "$name" pipeline)"
    echo "$name $bytes $k $kmin $kmax $w $c $p $pmin $pmax $lines" | "$AWK" -v krss="$(mib "$krss")" -v prss="$(mib "$prss")" '{
      printf "| %s | %.0f | %.3f (%.3f-%.3f) | %.0f | %.0f | %.3f | %.3f | %.1f | %.1f | %.2f (%.2f-%.2f) | %.1f | %s | %s |\n",
        $1, $2 / 1e6, $3, $4, $5, $2 / 1e6 / $3, $3 * 1e9 / $11, $6, $7, $3 / $6, $3 / $7, $8, $9, $10, $8 / $3, krss, prss }'
  done
}

scaling_table() {
  echo
  echo "Scaling: KW_TALLY's time against lines (1k users and files) and against different users and files"
  echo
  echo "| board | lines | users / files | KW_TALLY s | ns per line | lines x | time x | peak RSS |"
  echo "|---|---|---|---|---|---|---|---|"
  local set_line name lines users files reps kind base_lines="" base_time=""
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    [ "$kind" != board ] && grep -q "^$name " "$results" || continue
    local k kmin kmax krss
    read -r k kmin kmax krss <<<"$(stats "$name" KW_TALLY)"
    if [ -z "$base_lines" ]; then
      base_lines=$lines
      base_time=$k
    fi
    echo "$name $lines $users $files $k $kmin $kmax $base_lines $base_time" | "$AWK" -v rss="$(mib "$krss")" '{
      printf "| %s | %d | %d / %d | %.3f (%.3f-%.3f) | %.0f | %.0f | %.2f | %s |\n",
        $1, $2, $3, $4, $5, $6, $7, $5 * 1e9 / $2, $2 / $8, $5 / $9, rss }'
  done
}

# The times of one tool on one set, in the order of the rounds.
round_times() {  # set tool
  "$AWK" -v set="$1" -v tool="$2" '$1 == set && $2 == tool { print $3 }' "$results"
}

# "median min max" of KW_TALLY's time over the ideal's, each round's pair
# run side by side, so that a slow spell of the machine slows both.
ideal_ratio() {  # set
  paste <(round_times "$1" KW_TALLY) <(round_times "$1" ideal) | "$AWK" '{ print $1 / $2 }' | sort -n |
    "$AWK" '{ r[NR] = $1 } END { if (NR == 0) exit; m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
                                 printf "%.4f %.4f %.4f\n", m, r[1], r[NR] }'
}

# KW_TALLY against the one-pass ideal on every board.
ideal_table() {
  echo
  echo "The one-pass ideal: KW_TALLY against the least work that gives its reports (median of the runs, min-max)"
  echo
  echo "| board | ideal s | ideal ns per transfer line | ideal x cat | KW_TALLY s | KW_TALLY / ideal | reports | peak RSS ideal |"
  echo "|---|---|---|---|---|---|---|---|"
  local set_line name lines users files reps kind i imin imax irss c k kmin kmax r rmin rmax
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    grep -q "^$name " "$results" || continue
    read -r i imin imax irss <<<"$(stats "$name" ideal)"
    read -r c _ _ _ <<<"$(stats "$name" cat)"
    read -r k kmin kmax _ <<<"$(stats "$name" KW_TALLY)"
    read -r r rmin rmax <<<"$(ideal_ratio "$name")"
    echo "$name $i $imin $imax $c $k $kmin $kmax $r $rmin $rmax $lines $("$AWK" -v n="$name" '$1 == n { print $2 }' "$work/ideal_same")" |
      "$AWK" -v rss="$(mib "$irss")" '{
        printf "| %s | %.3f (%.3f-%.3f) | %.0f | %.1f | %.3f (%.3f-%.3f) | %.2f (%.2f-%.2f) | %s | %s |\n",
          $1, $2, $3, $4, $2 * 1e9 / $12, $2 / $5, $6, $7, $8, $9, $10, $11, $13, rss }'
  done
}

# The earlier build against this one, when one was given.
before_table() {
  [ -n "$before" ] || return 0
  echo
  echo "Before and after: $before against this build, side by side (median of the runs, min-max)"
  echo
  echo "| board | before s | now s | now / before | reports |"
  echo "|---|---|---|---|---|"
  local set_line name lines users files reps kind b bmin bmax k kmin kmax
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    grep -q "^$name " "$results" || continue
    read -r b bmin bmax _ <<<"$(stats "$name" before)"
    read -r k kmin kmax _ <<<"$(stats "$name" KW_TALLY)"
    echo "$name $b $bmin $bmax $k $kmin $kmax $("$AWK" -v n="$name" '$1 == n { print $2 }' "$work/same")" | "$AWK" '{
      printf "| %s | %.3f (%.3f-%.3f) | %.3f (%.3f-%.3f) | %.2f | %s |\n", $1, $2, $3, $4, $5, $6, $7, $5 / $2, $8 }'
  done
}

# How far a figure stands from its target, as the closing note quotes it:
# "met, 12 % under" or "MISSED, 4 % over" for a most, "met, 30 % over" or
# "MISSED, 8 % under" for a least.
distance() {  # value target most|least
  echo "$1 $2 $3" | "$AWK" '{ d = ($1 - $2) / $2 * 100; ok = ($3 == "most") ? $1 <= $2 : $1 >= $2
    printf "%s, %.0f %% %s", (ok ? "met" : "MISSED"), (d < 0 ? -d : d), (d < 0 ? "under" : "over") }'
}

# How the run stands against the targets of the benchmark, each with its
# distance from the target.
targets() {
  echo
  echo "Targets:"
  local set_line name lines users files reps kind r k p krss
  # At most 1.3 times the one-pass ideal's time on every board, timed beside
  # it in every round (the median of the rounds' ratios).
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    grep -q "^$name " "$results" || continue
    read -r r _ _ <<<"$(ideal_ratio "$name")"
    printf "  %-10s KW_TALLY at %.2fx the one-pass ideal (at most 1.3x): %s\n" "$name" "$r" "$(distance "$r" 1.3 most)"
  done
  # The growth from 1 000 to 100 000 users and files, at equal lines, at
  # most 1.1 times the ideal's own growth: the 2M-line boards and the 4M-line
  # ones.
  local pair small large t1 t2 i1 i2 g
  for pair in "keys-1k keys-100k" "lines-4x users-100k"; do
    read -r small large <<<"$pair"
    grep -q "^$small " "$results" && grep -q "^$large " "$results" || continue
    read -r t1 _ _ _ <<<"$(stats "$small" KW_TALLY)"
    read -r t2 _ _ _ <<<"$(stats "$large" KW_TALLY)"
    read -r i1 _ _ _ <<<"$(stats "$small" ideal)"
    read -r i2 _ _ _ <<<"$(stats "$large" ideal)"
    g=$(echo "$t1 $t2 $i1 $i2" | "$AWK" '{ printf "%.4f", ($2 / $1) / ($4 / $3) }')
    echo "$small $large $t1 $t2 $i1 $i2 $g" | "$AWK" '{ printf "  %s to %s: KW_TALLY grows %.2fx, the ideal %.2fx: %.2fx the ideal'"'"'s growth (at most 1.1x): ", $1, $2, $4 / $3, $6 / $5, $7 }'
    distance "$g" 1.1 most
    echo
  done
  # At least 15 times faster than the text-tool pipeline.
  for name in 100MB 1GB; do
    grep -q "^$name " "$results" || continue
    read -r k _ _ _ <<<"$(stats "$name" KW_TALLY)"
    read -r p _ _ _ <<<"$(stats "$name" pipeline)"
    r=$(echo "$k $p" | "$AWK" '{ printf "%.2f", $2 / $1 }')
    printf "  %-10s KW_TALLY %.1fx faster than the pipeline (at least 15x): %s\n" "$name" "$r" "$(distance "$r" 15 least)"
  done
  # Peak memory at most 64 MiB up to 200 000 users and files, and flat in
  # the lines: 16 times the lines take no more than a tenth more.
  local most=0 most_board=""
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    grep -q "^$name " "$results" || continue
    read -r _ _ _ krss <<<"$(stats "$name" KW_TALLY)"
    [ "$krss" != "-" ] && [ "$krss" -gt "$most" ] && { most=$krss; most_board=$name; }
  done
  if [ -n "$most_board" ]; then
    r=$(echo "$most" | "$AWK" '{ printf "%.1f", $1 / 1024 }')
    printf "  peak RSS at most %.1f MiB, on the %s board (at most 64 MiB): %s\n" "$r" "$most_board" "$(distance "$r" 64 most)"
  fi
  if grep -q "^lines-16x " "$results"; then
    local r1 r16
    read -r _ _ _ r1 <<<"$(stats lines-1x KW_TALLY)"
    read -r _ _ _ r16 <<<"$(stats lines-16x KW_TALLY)"
    r=$(echo "$r1 $r16" | "$AWK" '{ printf "%.2f", $2 / $1 }')
    printf "  peak RSS at 1x and 16x the lines %s and %s, %.2fx (flat: at most 1.1x): %s\n" "$(mib "$r1")" "$(mib "$r16")" \
      "$r" "$(distance "$r" 1.1 most)"
  fi
  return 0
}

# ---- the run --------------------------------------------------------------

if [ "$quick" = 1 ]; then
  filtered=()
  for set_line in "${sets[@]}"; do
    read -r name lines users files reps kind <<<"$set_line"
    [ "$name" = 1GB ] || filtered+=("$name $lines $users $files 3 $kind")
  done
  sets=("${filtered[@]}")
fi

make_boards
echo "checking the pipeline against KW_TALLY on the 10MB board: $(bench/agree.sh "$tally" "$boards/10MB" || true)"
: >"$work/ideal_same"
for set_line in "${sets[@]}"; do
  read -r name lines users files reps kind <<<"$set_line"
  agreement="$(bench/ideal_agree.sh "$tally" "$ideal" "$boards/$name" || true)"
  echo "checking the ideal's reports against KW_TALLY's on the $name board: $agreement"
  echo "$name ${agreement%%:*}" >>"$work/ideal_same"
done
run_rounds

echo
echo "$(nproc) cores, $(uname -sm); KW_TALLY uses one core, the pipeline one per stage; boards in $boards"
boards_table
scaling_table
ideal_table
before_table
targets

# ---- the perftests --------------------------------------------------------

echo
echo "Perftests beside the hot paths (ns per line, or per name; the best of their rounds)"
for perftest in "${perftests[@]}"; do
  echo
  echo "$perftest:"
  echo
  KW_BENCH_DIR="$boards" "$build/bin/$perftest"
done
for perftest in "${portable_perftests[@]}"; do
  echo
  echo "$perftest, built with KW_PORTABLE:"
  echo
  KW_BENCH_DIR="$boards" "$portable_build/bin/$perftest"
done
