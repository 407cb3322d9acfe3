#!/bin/sh
# The Windows programs are linked statically: the only DLLs they import are
# Windows' own. system_dlls_test.sh OBJDUMP PROGRAM...
set -eu
objdump=$1
shift
status=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if [ -z "$dlls" ]; then
    echo "$program: no DLL list" >&2
    status=1
  fi
  for dll in $dlls; do
    case $(echo "$dll" | tr 'a-z' 'A-Z') in
      KERNEL32.DLL | ADVAPI32.DLL | MSVCRT.DLL | USER32.DLL) ;;
      *) echo "$program needs $dll, which Windows does not bring" >&2; status=1 ;;
    esac
  done
  echo "$(basename "$program"): $(echo $dlls)"
done
exit $status
