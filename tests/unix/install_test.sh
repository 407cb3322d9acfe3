#!/bin/sh
# make install, make uninstall and make package, run as a packager runs them,
# in a copy of the source tree whose path holds a blank ("check out"), with a
# Release tree of its own. What an install and the .deb hold is compared with
# the one list of what the package is: the two programs stripped, their
# lower-case aliases as links, the two manual pages with links under the
# upper-case names, the licence, the README, the changelog and the nightly
# run's examples. Usage:
#   install_test.sh SOURCE_DIR WORK_DIR build    the copy, its Release tree, make demo
#   install_test.sh SOURCE_DIR WORK_DIR install  make install and uninstall of several places
#   install_test.sh SOURCE_DIR WORK_DIR root     make install by root in a tree root does not own
#   install_test.sh SOURCE_DIR WORK_DIR package  make package, and lintian on the package
set -eu
# Sorted and compared byte by byte, whatever the locale.
export LC_ALL=C
source_dir=$1
work=$2
step=$3
. "$source_dir/tests/support/require_tool.sh"
# The test run may itself be under make; this make is a fresh one.
unset MAKEFLAGS MFLAGS MAKELEVEL
version=$(sed -n 's/.*kPackageVersion\[\] = "\(.*\)";.*/\1/p' "$source_dir/common/package_version.h")
copy="$work/check out"
release="$copy/build/release"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# make in the copy, with the default BUILD_DIR unless one is given; its
# output in make.log, shown when it fails.
make_in_copy() {
  make -s -C "$copy" "$@" >"$work/make.log" 2>&1 || {
    cat "$work/make.log"
    echo "FAIL: make $*"
    exit 1
  }
}

# Every entry that is not a directory below $1, one a line: its type (f or l),
# its path from $1, and for a link "-> target".
entries() {
  (cd "$1" && find . ! -type d | sed 's|^\./||' | sort | while IFS= read -r path; do
    if [ -L "$path" ]; then echo "l $path -> $(readlink "$path")"; else echo "f $path"; fi
  done)
}

# What the package is, under a prefix.
expected() {
  cat <<LIST
f $1/bin/KW_TALLY
f $1/bin/KW_VIEW
l $1/bin/kw_tally -> KW_TALLY
l $1/bin/kw_view -> KW_VIEW
f $1/share/doc/kelpwood-board-tools/README.md.gz
f $1/share/doc/kelpwood-board-tools/changelog.gz
f $1/share/doc/kelpwood-board-tools/copyright
f $1/share/doc/kelpwood-board-tools/examples/kw-tally-failed@.service
f $1/share/doc/kelpwood-board-tools/examples/kw-tally.logrotate
f $1/share/doc/kelpwood-board-tools/examples/kw-tally.service
f $1/share/doc/kelpwood-board-tools/examples/kw-tally.timer
l $1/share/man/man1/KW_TALLY.1.gz -> kw_tally.1.gz
l $1/share/man/man1/KW_VIEW.1.gz -> kw_view.1.gz
f $1/share/man/man1/kw_tally.1.gz
f $1/share/man/man1/kw_view.1.gz
LIST
}

# The installed tree below $1, prefix $2: the programs stripped and working
# under both names, the pages, the licence and the documents as in the sources.
check_tree() {
  root=$1/$2
  for program in KW_TALLY KW_VIEW; do
    if readelf -S "$root/bin/$program" | grep -q '\.symtab'; then fail "$program is not stripped"; fi
  done
  "$root/bin/kw_tally" --version | head -1 | grep -qx "KW_TALLY 0ß03 (Kelpwood board tools) $version" ||
    fail "kw_tally --version does not give version $version"
  "$root/bin/kw_view" --version | grep -q '^Licence: MIT' || fail "kw_view --version names no MIT licence"
  "$root/bin/kw_view" --help | head -1 | grep -q '^Usage: KW_VIEW' || fail "kw_view --help gives no usage"
  cmp -s "$root/share/doc/kelpwood-board-tools/copyright" "$source_dir/LICENSE" ||
    fail "the installed copyright file is not LICENSE"
  for example in kw-tally.service kw-tally.timer kw-tally-failed@.service kw-tally.logrotate; do
    cmp -s "$root/share/doc/kelpwood-board-tools/examples/$example" "$source_dir/examples/nightly/$example" ||
      fail "the installed example $example is not examples/nightly/$example"
  done
  for document in README.md:README.md changelog:cmake/debian-changelog; do
    gzip -dc "$root/share/doc/kelpwood-board-tools/${document%%:*}.gz" | cmp -s - "$source_dir/${document#*:}" ||
      fail "the installed ${document%%:*}.gz is not ${document#*:}"
  done
  for page in kw_tally KW_TALLY:kw_tally kw_view KW_VIEW:kw_view; do
    gzip -dc "$root/share/man/man1/${page%%:*}.1.gz" | cmp -s - "$source_dir/man/${page#*:}.1" ||
      fail "the installed ${page%%:*}.1.gz is not man/${page#*:}.1"
  done
}

# The list that make install keeps of a place (PREFIX, DESTDIR), its files
# sorted without the prefix's leading slash.
listed_files() {
  tab=$(printf '\t')
  for list in "$release"/install-places/*.list; do
    [ "$(head -n 1 "$list")" = "place$tab$2$tab$1" ] || continue
    sed -n 's|^file /||p' "$list" | sort
  done
}

# make uninstall with these arguments refuses, saying why.
refused_uninstall() {
  what=$1
  shift
  if make -s -C "$copy" uninstall "$@" >"$work/make.log" 2>&1; then fail "make uninstall $what succeeded"; fi
  grep -q "nothing was installed into PREFIX=" "$work/make.log" ||
    fail "make uninstall $what does not say why it refuses: $(cat "$work/make.log")"
}

# The entries below a place: none, and no directory either, once it is
# uninstalled.
expect_empty() {
  left=$(cd "$1" && find . -mindepth 1)
  [ -z "$left" ] || fail "$2 left: $left"
}

case $step in
  build)
    # The copy is brought up to date rather than made again, so that its
    # build stays incremental; only the sources go, no build folder.
    mkdir -p "$copy"
    touch "$work/started"
    (cd "$source_dir" && tar cf - --exclude=./build --exclude='./build-*' --exclude=./.git .) |
      (cd "$copy" && tar xf -)
    # An absolute BUILD_DIR with a blank, then the default, relative one:
    # the same folder, built once.
    make_in_copy BUILD_DIR="$copy/build" release
    make_in_copy demo
    for report in KW_UP10.TXT KW_DN10.TXT KW_DNFIL.TXT; do
      [ -f "$copy/build/demo/$report" ] || fail "make demo wrote no $report"
    done
    # Nothing was written beside the copy (into "check", say).
    beside=$(find "$work" -mindepth 1 -maxdepth 1 -newer "$work/started" ! -name 'check out' ! -name make.log)
    [ -z "$beside" ] || fail "the build wrote outside the checkout: $beside"
    ;;

  install)
    require_tool readelf
    require_tool gzip
    # Without a build, install refuses and builds nothing.
    rm -rf "$work/no build"
    if make -s -C "$copy" BUILD_DIR="$work/no build" install DESTDIR="$work/place x" >"$work/make.log" 2>&1; then
      fail "make install without a build succeeded"
    fi
    grep -q 'there is no Release build in .*run make first' "$work/make.log" ||
      fail "make install without a build does not say so: $(cat "$work/make.log")"
    [ ! -e "$work/no build" ] && [ ! -e "$work/place x" ] || fail "make install without a build made files"

    # Two places, each uninstalled on its own; a place never installed to is
    # refused and changes nothing.
    rm -rf "$work/place a" "$work/place b" "$work/place c"
    rm -f "$release"/install-places/*.list
    make_in_copy install PREFIX=/opt/kelpwood DESTDIR="$work/place a"
    make_in_copy install PREFIX=/usr DESTDIR="$work/place b"
    [ "$(entries "$work/place a")" = "$(expected opt/kelpwood)" ] || {
      entries "$work/place a"
      fail "make install PREFIX=/opt/kelpwood DESTDIR=... holds other files"
    }
    [ "$(entries "$work/place b")" = "$(expected usr)" ] || {
      entries "$work/place b"
      fail "make install PREFIX=/usr DESTDIR=... holds other files"
    }
    check_tree "$work/place b" usr
    for place in "/opt/kelpwood:place a:opt/kelpwood" "/usr:place b:usr"; do
      prefix=${place%%:*}
      rest=${place#*:}
      [ "$(listed_files "$prefix" "$work/${rest%%:*}")" = "$(expected "${rest#*:}" | sed 's/^. //; s/ -> .*//' | sort)" ] ||
        fail "the list of $prefix in ${rest%%:*} is not every file installed there, the links included"
    done
    before=$(entries "$work/place a"; entries "$work/place b")
    refused_uninstall "of a place never installed to" PREFIX=/usr/local DESTDIR="$work/place c"
    refused_uninstall "of the default PREFIX in the first place" DESTDIR="$work/place a"
    refused_uninstall "of the second PREFIX in the first place" PREFIX=/usr DESTDIR="$work/place a"
    refused_uninstall "of a real place never installed to" PREFIX="$work/real/opt/kelpwood"
    [ "$(entries "$work/place a"; entries "$work/place b")" = "$before" ] || fail "a refused make uninstall changed files"
    # The first place after the second was installed, then the second.
    make_in_copy uninstall PREFIX=/opt/kelpwood DESTDIR="$work/place a"
    expect_empty "$work/place a" "make uninstall PREFIX=/opt/kelpwood"
    [ "$(entries "$work/place b")" = "$(expected usr)" ] || fail "uninstalling /opt/kelpwood took files of /usr"
    make_in_copy uninstall PREFIX=/usr DESTDIR="$work/place b"
    expect_empty "$work/place b" "make uninstall PREFIX=/usr"
    refused_uninstall "of a place already uninstalled" PREFIX=/opt/kelpwood DESTDIR="$work/place a"

    # A real install, no DESTDIR: the directories it made go with it, and
    # the ones that were there stay.
    rm -rf "$work/real"
    mkdir -p "$work/real"
    make_in_copy install PREFIX="$work/real/opt/kelpwood"
    [ "$(entries "$work/real")" = "$(expected opt/kelpwood)" ] || fail "make install PREFIX=... holds other files"
    make_in_copy uninstall PREFIX="$work/real/opt/kelpwood"
    expect_empty "$work/real" "make uninstall PREFIX=$work/real/opt/kelpwood"
    ;;

  root)
    # sudo make install after make: the build tree stays the user's, nothing
    # in it is configured, built or written as root.
    [ "$(id -u)" = 0 ] || tool_missing "root privileges"
    id -u nobody >/dev/null 2>&1 || tool_missing "the account nobody"
    owner=$(stat -c %u:%g "$copy/build")
    trap 'chown -R "$owner" "$copy/build"' EXIT
    chown -R nobody "$copy/build"
    cache_before=$(stat -c %Y "$release/CMakeCache.txt")
    rm -rf "$work/place root"
    make_in_copy install PREFIX=/usr DESTDIR="$work/place root"
    [ "$(entries "$work/place root")" = "$(expected usr)" ] || fail "make install as root holds other files"
    by_others=$(find "$copy/build" ! -user nobody)
    [ -z "$by_others" ] || fail "make install as root left files of root in the build tree: $by_others"
    [ "$(stat -c %Y "$release/CMakeCache.txt")" = "$cache_before" ] || fail "make install configured the build again"
    make_in_copy uninstall PREFIX=/usr DESTDIR="$work/place root"
    expect_empty "$work/place root" "make uninstall as root"
    ;;

  package)
    require_tool dpkg-deb
    require_tool readelf
    require_tool gzip
    require_tool lintian
    rm -f "$release"/*.deb
    make_in_copy package
    set -- "$release"/*.deb
    [ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: make package made no single .deb: $*"; exit 1; }
    deb=$1
    [ "$(dpkg-deb -f "$deb" Package)" = kelpwood-board-tools ] || fail "the package is not kelpwood-board-tools"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
    dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package does not depend on libc6"
    # dpkg-deb --contents: mode owner size date time ./path [-> target]
    listing=$(dpkg-deb --contents "$deb")
    contents=$(printf '%s\n' "$listing" | awk '
      $1 ~ /^d/ { next }
      { path = $6; sub(/^\.\//, "", path)
        if ($1 ~ /^l/) print "l " path " -> " $8; else print "f " path }' | sort -k2,2)
    [ "$contents" = "$(expected usr)" ] || {
      printf '%s\n' "$listing"
      fail "the package holds other files"
    }
    printf '%s\n' "$listing" | awk '$1 !~ /^d/ && $2 != "root/root" { exit 1 }' ||
      fail "the package holds files not owned by root"
    # Installed-Size in KiB: the files' bytes, each rounded up, and a KiB for
    # each directory and link, as dpkg counts it.
    counted=$(printf '%s\n' "$listing" | awk '{ kib += ($1 ~ /^-/) ? int(($3 + 1023) / 1024) : 1 } END { print kib }')
    [ "$(dpkg-deb -f "$deb" Installed-Size)" = "$counted" ] ||
      fail "Installed-Size is $(dpkg-deb -f "$deb" Installed-Size) KiB, the files take $counted"
    # lintian has no error and no warning for the package.
    lintian_said=$(lintian --fail-on error,warning "$deb" 2>&1) || {
      printf '%s\n' "$lintian_said"
      fail "lintian finds errors or warnings in the package"
    }
    rm -rf "$work/deb-root"
    dpkg-deb -x "$deb" "$work/deb-root"
    check_tree "$work/deb-root" usr
    ;;

  *)
    echo "install_test.sh: unknown step $step"
    exit 2
    ;;
esac

[ $failures -eq 0 ] || exit 1
echo "$step: as the package must be"
