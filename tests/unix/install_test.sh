#!/bin/sh
# make install, make uninstall and make package, run as a packager runs them,
# on a Release tree of their own. What an install under DESTDIR and the .deb
# hold is compared with the one list of what the package is: the two
# programs stripped, their lower-case aliases as links, the two manual pages
# and the licence. Usage:
#   install_test.sh SOURCE_DIR WORK_DIR build    the Release tree
#   install_test.sh SOURCE_DIR WORK_DIR install  make install and uninstall
#   install_test.sh SOURCE_DIR WORK_DIR package  make package
set -eu
# Sorted and compared byte by byte, whatever the locale.
export LC_ALL=C
source_dir=$1
work=$2
step=$3
. "$source_dir/tests/support/require_tool.sh"
# The test run may itself be under make; this make is a fresh one.
unset MAKEFLAGS MFLAGS MAKELEVEL
version=$(sed -n 's/.*kPackageVersion\[\] = "\(.*\)";.*/\1/p' "$source_dir/platform/package_version.h")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

make_in_tree() {
  make -s -C "$source_dir" BUILD_DIR="$work" "$@" >"$work/make.log" 2>&1 || {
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
f $1/share/doc/kelpwood-board-tools/README.md
f $1/share/doc/kelpwood-board-tools/copyright
f $1/share/man/man1/kw_tally.1.gz
f $1/share/man/man1/kw_view.1.gz
LIST
}

# The installed tree below $1, prefix $2: the programs stripped and working
# under both names, the pages and the licence as in the sources.
check_tree() {
  root=$1/$2
  for program in KW_TALLY KW_VIEW; do
    if readelf -S "$root/bin/$program" | grep -q '\.symtab'; then fail "$program is not stripped"; fi
  done
  "$root/bin/kw_tally" --version | head -1 | grep -qx "KW_TALLY (Kelpwood board tools) $version" ||
    fail "kw_tally --version does not give version $version"
  "$root/bin/kw_view" --version | grep -q '^Licence: MIT' || fail "kw_view --version names no MIT licence"
  "$root/bin/kw_view" --help | head -1 | grep -q '^Usage: KW_VIEW' || fail "kw_view --help gives no usage"
  cmp -s "$root/share/doc/kelpwood-board-tools/copyright" "$source_dir/LICENSE" ||
    fail "the installed copyright file is not LICENSE"
  for page in kw_tally kw_view; do
    gzip -dc "$root/share/man/man1/$page.1.gz" | cmp -s - "$source_dir/man/$page.1" ||
      fail "the installed $page.1.gz is not man/$page.1"
  done
}

case $step in
  build)
    mkdir -p "$work"
    make_in_tree release
    ;;

  install)
    require_tool readelf
    require_tool gzip
    # A prefix of one's own, then uninstalled: nothing but directories stays.
    rm -rf "$work/opt-root"
    make_in_tree install PREFIX=/opt/kelpwood DESTDIR="$work/opt-root"
    [ "$(entries "$work/opt-root")" = "$(expected opt/kelpwood)" ] || {
      entries "$work/opt-root"
      fail "make install PREFIX=/opt/kelpwood DESTDIR=... holds other files"
    }
    sed 's|^/||' "$work/release/install_manifest.txt" | sort >"$work/manifest"
    expected opt/kelpwood | sed 's/^. //; s/ -> .*//' | sort | cmp -s - "$work/manifest" || {
      cat "$work/manifest"
      fail "install_manifest.txt does not list every installed file, the aliases included"
    }
    make_in_tree uninstall DESTDIR="$work/opt-root"
    left=$(entries "$work/opt-root")
    [ -z "$left" ] || fail "make uninstall left: $left"
    [ ! -d "$work/opt-root/opt/kelpwood/share/doc/kelpwood-board-tools" ] ||
      fail "make uninstall left the package's doc folder"

    # The usual prefix.
    rm -rf "$work/usr-root"
    make_in_tree install PREFIX=/usr DESTDIR="$work/usr-root"
    [ "$(entries "$work/usr-root")" = "$(expected usr)" ] || {
      entries "$work/usr-root"
      fail "make install PREFIX=/usr DESTDIR=... holds other files"
    }
    check_tree "$work/usr-root" usr
    ;;

  package)
    require_tool dpkg-deb
    require_tool readelf
    require_tool gzip
    rm -f "$work"/release/*.deb
    make_in_tree package
    set -- "$work"/release/*.deb
    [ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: make package made no single .deb: $*"; exit 1; }
    deb=$1
    [ "$(dpkg-deb -f "$deb" Package)" = kelpwood-board-tools ] || fail "the package is not kelpwood-board-tools"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
    dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package does not depend on libc6"
    # dpkg-deb --contents: mode owner size date time ./path [-> target]
    contents=$(dpkg-deb --contents "$deb" | awk '
      $1 ~ /^d/ { next }
      { path = $6; sub(/^\.\//, "", path)
        if ($1 ~ /^l/) print "l " path " -> " $8; else print "f " path }' | sort -k2,2)
    [ "$contents" = "$(expected usr)" ] || {
      dpkg-deb --contents "$deb"
      fail "the package holds other files"
    }
    dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ && $2 != "root/root" { exit 1 }' ||
      fail "the package holds files not owned by root"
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
