#!/usr/bin/env bash
# Checks that the text-tool pipeline and KW_TALLY give the same top lists on
# one board: runs both in the directory, brings both outputs to one plain
# form and prints "agree" or the differences. Layout does not count, and
# neither does the order of equal counts: a row is compared by its count and
# name, and where a full list ends inside a run of equal counts, the rows of
# that last count only by their number, since each tool picks its own of them.
#
#   bench/agree.sh KW_TALLY BOARD_DIR
set -eu
export LC_ALL=C
AWK="${AWK:-$(command -v mawk || command -v awk)}"
tally="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
board="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$board" && "$tally" >/dev/null)
(cd "$board" && "$here/pipeline.sh" FILES.LOG ACTIVITY.LOG) >"$work/pipeline.out"

# KW_TALLY's reports as rows "LIST<TAB>key<TAB>name<TAB>other figures".
"$AWK" '
  FNR == 1 { list = FILENAME ~ /UP10/ ? "UP" : FILENAME ~ /DN10/ ? "DN" : "FILE" }
  { sub(/\r$/, "") }
  /^\[/ && list != "FILE" {
    name = substr($0, 7, 25); sub(/\.+$/, "", name)
    calls = substr($0, 65) + 0
    print list "\t" substr($0, 35, 8) + 0 "\t" name "\t" substr($0, 51, 8) + 0 "\t" calls
  }
  /^\[/ && list == "FILE" {
    name = substr($0, 9, 20); sub(/\.+$/, "", name); sub(/ +$/, "", name)
    print list "\t" substr($0, 29) + 0 "\t" name
  }
  /^Total downloads/ && list == "UP" { print "TOTAL\tdownloads " $4 " calls " $8 }
  /^Total uploads/ && list == "UP" { print "TOTAL\tuploads " $4 " new " $8 }
  / download sessions on / { print "TOTAL\tfiles " $1 " different " $5 }
' "$board/KW_UP10.TXT" "$board/KW_DN10.TXT" "$board/KW_DNFIL.TXT" >"$work/tally.rows"

# The pipeline's output as the same rows.
"$AWK" -F '\t' '
  /^TOP 10 UPLOADERS/ { list = "UP"; next }
  /^TOP 10 DOWNLOADERS/ { list = "DN"; next }
  /^TOP 15 DOWNLOAD FILES/ { list = "FILE"; next }
  /^downloads / { split($0, w, " "); downloads = w[2]; uploads = w[4]; print "TOTAL\tfiles " w[6] " different " w[8]; next }
  /^calls / { split($0, w, " "); calls = w[2]; newusers = w[4]; next }
  list == "UP" { print "UP\t" $3 "\t" $2 "\t" $4 "\t" $5 }
  list == "DN" { print "DN\t" $4 "\t" $2 "\t" $3 "\t" $5 }
  list == "FILE" { name = $2; sub(/ +$/, "", name); print "FILE\t" $3 "\t" name }
  END { print "TOTAL\tdownloads " downloads " calls " calls; print "TOTAL\tuploads " uploads " new " newusers }
' "$work/pipeline.out" >"$work/pipeline.rows"

# Rows of a full list's last count lose their names and figures.
blur_last_ties() {
  "$AWK" -F '\t' '
    { row[NR] = $0; list[NR] = $1; key[NR] = $2; n[$1]++; if (!($1 in last) || $2 + 0 < last[$1]) last[$1] = $2 + 0 }
    END {
      for (i = 1; i <= NR; i++) {
        full = (list[i] == "UP" || list[i] == "DN") ? n[list[i]] == 10 : n[list[i]] == 15
        if (list[i] != "TOTAL" && full && key[i] + 0 == last[list[i]]) print list[i] "\t" key[i] "\t(one of the last equal counts)"
        else print row[i]
      }
    }' "$1" | sort
}

blur_last_ties "$work/tally.rows" >"$work/tally.cmp"
blur_last_ties "$work/pipeline.rows" >"$work/pipeline.cmp"
if [ ! -s "$work/tally.cmp" ]; then
  echo "KW_TALLY wrote no lists"
  exit 1
elif diff "$work/tally.cmp" "$work/pipeline.cmp" >"$work/diff"; then
  echo "agree"
else
  echo "differ (< KW_TALLY, > pipeline):"
  cat "$work/diff"
  exit 1
fi
