#!/bin/sh
# The manual pages render without a warning from man or groff, carry the
# package's version, hold the sections a sysop looks for, and show what must
# be typed as it must be typed ('/?' quoted, a cron line that works under
# cron and mails only a failure).
# Usage: man_pages_test.sh SOURCE_DIR
set -eu
source_dir=$1
. "$source_dir/tests/support/require_tool.sh"
require_tool man
require_tool groff

version=$(sed -n 's/.*kPackageVersion\[\] = "\(.*\)";.*/\1/p' "$source_dir/common/package_version.h")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for name in kw_tally kw_view; do
  page=$source_dir/man/$name.1
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null) || fail "$name: man failed"
  [ -z "$warnings" ] || fail "$name: man warns: $warnings"
  warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1) || fail "$name: groff failed"
  [ -z "$warnings" ] || fail "$name: groff warns: $warnings"
  grep -q "^\.TH [A-Z_]* 1 [0-9-]* \"Kelpwood board tools $version\"" "$page" ||
    fail "$name: the .TH line does not name version $version"

  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" ENVIRONMENT NOTES EXAMPLES "SEE ALSO"; do
    printf '%s\n' "$text" | grep -qx "$section" || fail "$name: no section $section"
  done
  printf '%s\n' "$text" | grep -q -- '--help' || fail "$name: --help is not described"
  printf '%s\n' "$text" | grep -q -- '--version' || fail "$name: --version is not described"
done

tally=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$source_dir/man/kw_tally.1" 2>/dev/null)
view=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$source_dir/man/kw_view.1" 2>/dev/null)
printf '%s\n' "$tally" | grep -qx 'LOG LINE FORMATS' || fail "kw_tally: no LOG LINE FORMATS"
# The slash switch quoted with plain apostrophes, so that it can be copied:
# written \(aq, since a bare ' may render as a typographic quote.
printf '%s\n' "$tally" | grep -qF "KW_TALLY '/?'" || fail "kw_tally: '/?' is not shown quoted"
grep -qF "'/?'" "$source_dir/man/kw_tally.1" && fail "kw_tally: '/?' written with bare apostrophes"
# The nightly run names KW_TALLY where make install puts it, as cron's PATH
# (/usr/bin:/bin) does not hold it, and quiet, so that cron mails a failure's
# line alone; so does the example service.
program=$(sed -n 's/^PREFIX ?= //p' "$source_dir/Makefile")/bin/KW_TALLY
printf '%s\n' "$tally" | grep -qE "^ +[0-9]+ [0-9]+ \\* \\* \\* (cd /[^ ]+ && )?$program -q( |\$)" ||
  fail "kw_tally: no quiet nightly cron line running $program"
grep -qE "^ExecStart=$program -q( |\$)" "$source_dir/examples/nightly/kw-tally.service" ||
  fail "examples/nightly/kw-tally.service does not run $program -q"
grep -q '^WorkingDirectory=/' "$source_dir/examples/nightly/kw-tally.service" ||
  fail "examples/nightly/kw-tally.service runs in no board directory"
grep -q '^OnCalendar=' "$source_dir/examples/nightly/kw-tally.timer" || fail "examples/nightly/kw-tally.timer has no OnCalendar="
# The README gives the same lines, to be copied as they stand.
cron_lines=$(grep -E '^[0-9]+ [0-9 *]+ ' "$source_dir/README.md") || fail "the README has no cron line"
printf '%s\n' "$cron_lines" | grep -qE "^[0-9]+ [0-9]+ \\* \\* \\* (cd /[^ ]+ && )?$program -q( |\$)" ||
  fail "the README has no quiet nightly cron line running $program"
printf '%s\n' "$cron_lines" | while IFS= read -r cron_line; do
  printf '%s\n' "$tally" | sed 's/^ *//' | grep -qxF -- "$cron_line" || {
    echo "FAIL: the README's cron line is not the manual page's: $cron_line"
    exit 1
  }
done || failures=$((failures + 1))
printf '%s\n' "$tally" | grep -q 'kw_view(1)' || fail "kw_tally: SEE ALSO lacks kw_view(1)"
printf '%s\n' "$view" | grep -q 'kw_tally(1)' || fail "kw_view: SEE ALSO lacks kw_tally(1)"

[ $failures -eq 0 ] || exit 1
echo "both manual pages render cleanly"
