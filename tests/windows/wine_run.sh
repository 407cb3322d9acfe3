#!/bin/sh
# Runs a Windows program under wine in the given prefix, without wine's own
# messages: wine_run.sh PREFIX PROGRAM [ARGUMENT...]. The first run makes the
# prefix (a few seconds); runs that start meanwhile wait for it. A missing
# wine is a failure, never a skip.
set -eu
prefix=$1
shift
if ! command -v wine >/dev/null 2>&1; then
  echo "wine_run.sh: wine is not installed (apt-get install wine wine64)" >&2
  exit 127
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot --init >/dev/null 2>&1 || true
      wineserver --wait || true
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
