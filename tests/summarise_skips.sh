#!/bin/sh
# Prints, after a ctest run, every test that did not run and why, from the
# run's JUnit file: ctest counts a skipped test as passed, so without this
# list a skip would go unseen. The reason is GoogleTest's skip message (the
# line after "file:line: Skipped") or a script's "SKIPPED: reason" line.
# Usage: summarise_skips.sh results.xml
set -eu
results=$1
if [ ! -f "$results" ]; then
  echo "No test results in $results: the test run did not finish."
  exit 0
fi
awk '
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "'"'"'", s); gsub(/&amp;/, "\\&", s)
    return s
  }
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    skipped = ($0 ~ /status="notrun"/); reason = ""; nextIsReason = 0
    next
  }
  skipped && nextIsReason { reason = $0; nextIsReason = 0 }
  skipped && /: Skipped$/ { nextIsReason = 1 }
  skipped && /SKIPPED: / { reason = $0; sub(/.*SKIPPED: /, "", reason) }
  /<\/testcase>/ {
    if (skipped) {
      if (reason == "") reason = "no reason given"
      lines[++count] = "  " unescape(name) ": " unescape(reason)
    }
    skipped = 0
  }
  END {
    if (count == 0) { print "No test was skipped."; exit }
    print count " test(s) skipped:"
    for (i = 1; i <= count; ++i) print lines[i]
  }
' "$results"
