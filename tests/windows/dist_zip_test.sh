#!/bin/sh
# The zip of make windows-dist, as a Windows user unpacks it: exactly the two
# programs, the licence and the README; the programs stripped (no symbol
# table, smaller than the built ones) and still the built programs' code;
# the two texts in CR LF with no lone LF, the licence the source's LICENSE.
# Usage: dist_zip_test.sh CMAKE OBJDUMP OBJCOPY BUILD_DIR LICENSE KW_TALLY.EXE KW_VIEW.EXE
set -eu
export LC_ALL=C
cmake=$1
objdump=$2
objcopy=$3
build=$4
licence=$5
tally=$6
view=$7

set -- "$build"/*_windows-x64.zip
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: no zip in $build: run make windows-dist"; exit 1; }
zip=$1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

names=$("$cmake" -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$names" = "KW_TALLY.EXE KW_VIEW.EXE LICENSE.TXT README.TXT " ] || fail "the zip holds: $names"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && "$cmake" -E tar xf "$zip")

for pair in "KW_TALLY.EXE:$tally" "KW_VIEW.EXE:$view"; do
  name=${pair%%:*}
  built=${pair#*:}
  program=$unpacked/$name
  "$objdump" -t "$program" | grep -q '^\[ *[0-9]*\]' && fail "$name has a symbol table"
  "$objdump" -h "$program" | grep -q '\.debug' && fail "$name has debug sections"
  [ "$(wc -c <"$program")" -lt "$(wc -c <"$built")" ] || fail "$name is not smaller than the built one"
  # Stripping keeps the code: the code section is the built program's.
  "$objcopy" -O binary --only-section=.text "$program" "$unpacked/stripped.text"
  "$objcopy" -O binary --only-section=.text "$built" "$unpacked/built.text"
  cmp -s "$unpacked/stripped.text" "$unpacked/built.text" || fail "$name's code is not the built program's"
  echo "$name: $(wc -c <"$program") bytes, built $(wc -c <"$built")"
done

for text in README.TXT LICENSE.TXT; do
  file=$unpacked/$text
  lines=$(wc -l <"$file")
  crlf=$(grep -c "$(printf '\r')\$" "$file" || true)
  [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "$text: $crlf of $lines lines end in CR LF"
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text does not end with CR LF"
  LC_ALL=C grep -q '[^ -~'"$(printf '\r\t')"']' "$file" && fail "$text holds other bytes than ASCII text"
done
tr -d '\r' <"$unpacked/LICENSE.TXT" | cmp -s - "$licence" || fail "LICENSE.TXT is not LICENSE"
readme=$(tr -d '\r' <"$unpacked/README.TXT")
grep -q '@' "$unpacked/README.TXT" && fail "README.TXT holds an unreplaced @ name"
for shown in schtasks "/RU " "chcp 865" "code page 865" "Last Result: 1" "What differs from the Linux build"; do
  printf '%s\n' "$readme" | grep -qF -- "$shown" || fail "README.TXT does not say $shown"
done

[ $failures -eq 0 ] || exit 1
echo "the zip holds the stripped programs, LICENSE.TXT and README.TXT in CR LF"
