#!/usr/bin/env bash
# Checks that the one-pass ideal tally writes KW_TALLY's three reports byte
# for byte on one board: runs KW_TALLY in the board directory, then the
# ideal with its reports put aside, compares KW_UP10.TXT, KW_DN10.TXT and
# KW_DNFIL.TXT and prints "same" or "DIFFERENT" with the differences (exit
# status 1). The board needs FILES.LOG and may have ACTIVITY.LOG; the ideal
# reads nothing else.
#
#   bench/ideal_agree.sh KW_TALLY IDEAL_TALLY BOARD_DIR
set -eu
export LC_ALL=C
tally="$(realpath "$1")"
ideal="$(realpath "$2")"
board="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$board" && "$tally" >/dev/null) || { echo "DIFFERENT: KW_TALLY failed"; exit 1; }
mkdir "$work/ideal"
(cd "$board" && "$ideal" --into="$work/ideal") || { echo "DIFFERENT: the ideal failed"; exit 1; }
different=""
for report in KW_UP10.TXT KW_DN10.TXT KW_DNFIL.TXT; do
  cmp -s "$board/$report" "$work/ideal/$report" || different="$different $report"
done
if [ -z "$different" ]; then
  echo "same"
else
  echo "DIFFERENT:$different (< KW_TALLY, > ideal)"
  for report in $different; do diff "$board/$report" "$work/ideal/$report" | head -20 || true; done
  exit 1
fi
