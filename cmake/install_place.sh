#!/bin/sh
# make install and make uninstall. Install copies the Release build that
# make built (it never configures or builds, so that `sudo make install`
# leaves the user's build tree as the user made it) into one place, PREFIX
# below DESTDIR, and keeps a list of that place's files and of the
# directories the install made there. Uninstall takes the list of the place
# it is asked for and removes those files and, when they are empty, those
# directories; it refuses a place that has no list.
#
#   install_place.sh install|uninstall RELEASE_DIR PREFIX DESTDIR
#
# The lists are RELEASE_DIR/install-places/*.list, one per place: a line
# "place<TAB>DESTDIR<TAB>PREFIX", then "file PATH" and "dir PATH" lines, each
# PATH as CMake installs it (without DESTDIR).
set -eu
action=$1
release=$2
prefix=$3
destdir=$4
lists=$release/install-places

say() { echo "make $action: $*"; }
refuse() {
  say "$*" >&2
  exit 1
}

# One spelling of each place: no trailing slash, DESTDIR absolute.
case $prefix in
  /*) ;;
  *) refuse "PREFIX must be an absolute path, not '$prefix'" ;;
esac
tab=$(printf '\t')
case $prefix$destdir in
  *"$tab"* | *'
'*) refuse "PREFIX and DESTDIR may hold no tab and no line end" ;;
esac
while [ "${prefix%/}" != "$prefix" ] && [ "$prefix" != / ]; do prefix=${prefix%/}; done
while [ "${destdir%/}" != "$destdir" ]; do destdir=${destdir%/}; done
case $destdir in
  '' | /*) ;;
  *) destdir=$(pwd)/$destdir ;;
esac
place="place$tab$destdir$tab$prefix"
if [ -n "$destdir" ]; then where="PREFIX=$prefix DESTDIR=$destdir"; else where="PREFIX=$prefix"; fi
list=$lists/$(printf '%s' "$place" | cksum | cut -d ' ' -f 1).list

# The list of this place, or none.
[ -f "$list" ] && [ "$(head -n 1 "$list")" = "$place" ] || list_found=no

# Files written into the build tree belong to its owner, also when root
# writes them.
give_to_tree_owner() {
  if [ "$(id -u)" = 0 ]; then chown --reference="$release" "$@"; fi
}

install() {
  [ -f "$release/CMakeCache.txt" ] && [ -f "$release/cmake_install.cmake" ] &&
    [ -x "$release/bin/KW_TALLY" ] && [ -x "$release/bin/KW_VIEW" ] ||
    refuse "there is no Release build in $release to install: run make first (as yourself; install builds nothing)"

  # What the install will put there, learnt from an install into a scratch
  # folder: its files, and the directories that the place lacks so far.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  DESTDIR=$scratch/root cmake --install "$release" --prefix "$prefix" --strip >/dev/null
  rm -f "$release/install_manifest.txt"  # CMake's own list, of the last install only
  new=$scratch/list
  {
    echo "$place"
    if [ "${list_found:-yes}" = yes ]; then sed -n '2,$p' "$list"; fi
    (cd "$scratch/root" && find . ! -type d) | sed 's|^\.|file |'
    (cd "$scratch/root" && find . -mindepth 1 -type d) | sed 's|^\.||' | while IFS= read -r dir; do
      [ -d "$destdir$dir" ] || echo "dir $dir"
    done
  } | awk '!seen[$0]++' >"$new"

  # The list comes first, so that an install cut short can be undone.
  mkdir -p "$lists"
  cp "$new" "$list"
  give_to_tree_owner "$lists" "$list"
  status=0
  DESTDIR=$destdir cmake --install "$release" --prefix "$prefix" --strip || status=$?
  rm -f "$release/install_manifest.txt"
  [ $status -eq 0 ] || refuse "the install into $where failed; make uninstall removes what it put there"
  say "installed into $where; make uninstall with the same PREFIX and DESTDIR removes it"
}

uninstall() {
  if [ "${list_found:-yes}" = no ]; then
    known=$(for other in "$lists"/*.list; do
      [ -f "$other" ] || continue
      head -n 1 "$other" | awk -F "$tab" '{ print "  PREFIX=" $3 ($2 == "" ? "" : " DESTDIR=" $2) }'
    done)
    if [ -n "$known" ]; then
      refuse "$(printf '%s\n%s' "nothing was installed into $where from $release; it installed into:" "$known")"
    fi
    refuse "nothing was installed into $where from $release, so nothing is removed"
  fi
  left=$(mktemp)
  trap 'rm -f "$left"' EXIT
  sed -n 's/^file //p' "$list" | while IFS= read -r file; do
    target=$destdir$file
    if [ -e "$target" ] || [ -L "$target" ]; then
      if rm -f -- "$target" 2>/dev/null && ! [ -e "$target" ] && ! [ -L "$target" ]; then
        echo "removed $target"
      else
        echo "$file" >>"$left"
      fi
    fi
  done
  if [ -s "$left" ]; then
    sed 's/^/  /' "$left" >&2
    refuse "these files of $where could not be removed; its list is kept"
  fi
  # The directories the install made, the deepest first, when nothing else
  # has come into them since.
  sed -n 's/^dir //p' "$list" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f 2- |
    while IFS= read -r dir; do
      if rmdir -- "$destdir$dir" 2>/dev/null; then echo "removed the directory $destdir$dir"; fi
    done
  rm -f "$list"
  rmdir "$lists" 2>/dev/null || true
  say "removed what make install put into $where"
}

case $action in
  install) install ;;
  uninstall) uninstall ;;
  *) refuse "unknown step $action" ;;
esac
