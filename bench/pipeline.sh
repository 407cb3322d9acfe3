#!/usr/bin/env bash
# The three top lists with standard text tools, as a sysop without KW_TALLY
# would script them: the transfer log upper-cased by tr (a-z and the
# code-page-865 letters æ ø å) and tallied by one awk pass, the tallies sorted
# by count and cut by head, and one awk pass over the caller log for the
# calls. The same rules as KW_TALLY where the tools can say them: lines of
# more than 30 characters, the user from column 30 cut to 25 characters, the
# sysop left out, "D" and "U" in column 13; a call has at least 20 characters
# and a name that is not SYSOP, a new user's call a "*" in column 18, and a
# listed user's calls are the lines whose name (column 20 on, upper-cased,
# cut to 25, trailing blanks aside) is that user's name, its own trailing
# blanks aside. Ties come out in sort's order.
#
#   bench/pipeline.sh TRANSFER_LOG [CALLER_LOG]     prints the lists
set -eu
export LC_ALL=C
AWK="${AWK:-$(command -v mawk || command -v awk)}"
transfers="$1"
callers="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

upper=(tr 'a-z\221\233\206' 'A-Z\222\235\217')

# One pass over the transfer log: per user "name<TAB>uploads<TAB>downloads",
# per file "name<TAB>downloads", and the totals.
"${upper[@]}" <"$transfers" | "$AWK" -v RS='\r\n|\n' -F '\t' -v work="$work" '
  length($0) > 30 {
    user = substr($0, 30, 25)
    if (user == "SYSOP") next
    kind = substr($0, 13, 1)
    seen[user]
    if (kind == "D") { dn[user]++; files[substr($0, 17, 12)]++; downloads++ }
    else if (kind == "U") { up[user]++; uploads++ }
  }
  END {
    for (u in seen) print u "\t" up[u] + 0 "\t" dn[u] + 0 > (work "/users")
    for (f in files) { print f "\t" files[f] > (work "/files"); total += files[f]; different++ }
    print downloads + 0, uploads + 0, total + 0, different + 0 > (work "/totals")
  }'
touch "$work/users" "$work/files"

tab="$(printf '\t')"
"$AWK" -F '\t' '$2 > 0' "$work/users" | sort -t "$tab" -k2,2nr | head -n 10 >"$work/up10"
"$AWK" -F '\t' '$3 > 0' "$work/users" | sort -t "$tab" -k3,3nr | head -n 10 >"$work/dn10"
sort -t "$tab" -k2,2nr "$work/files" | head -n 15 >"$work/files15"

# One pass over the caller log for both lists' users.
: >"$work/calls"
if [ -n "$callers" ]; then
  cut -f 1 "$work/up10" "$work/dn10" | sort -u >"$work/listed"
  "$AWK" -v RS='\r\n|\n' -v listed="$work/listed" -v out="$work/calls" '
    BEGIN {
      while ((getline name < listed) > 0) { key = name; sub(/ +$/, "", key); keyOf[name] = key; keys[key] = 1 }
    }
    NR == 1 { stamp = substr($0, 3, 11) }
    {
      u = toupper(substr($0, 20, 25))
      gsub(/\221/, "\222", u); gsub(/\233/, "\235", u); gsub(/\206/, "\217", u)
      sub(/ +$/, "", u)
    }
    length($0) >= 20 && u != "SYSOP" { calls++ }
    substr($0, 18, 1) == "*" { newusers++ }
    length($0) >= 20 && (u in keys) { count[u]++ }
    END {
      for (name in keyOf) print name "\t" count[keyOf[name]] + 0 > out
      print "calls", calls + 0, "new", newusers + 0, "first", stamp
    }' "$callers" >"$work/activity"
fi

# The lists, with each listed user's calls.
list() {
  echo "$1"
  "$AWK" -F '\t' -v calls="$work/calls" '
    BEGIN { while ((getline line < calls) > 0) { split(line, f, "\t"); c[f[1]] = f[2] } }
    { print NR "\t" $1 "\t" $2 "\t" $3 "\t" (($1 in c) ? c[$1] : 0) }' "$2"
}
list "TOP 10 UPLOADERS (name, uploads, downloads, calls)" "$work/up10"
list "TOP 10 DOWNLOADERS (name, uploads, downloads, calls)" "$work/dn10"
echo "TOP 15 DOWNLOAD FILES (name, downloads)"
"$AWK" -F '\t' '{ print NR "\t" $1 "\t" $2 }' "$work/files15"
read -r downloads uploads total different <"$work/totals"
echo "downloads $downloads uploads $uploads files $total different $different"
[ -f "$work/activity" ] && cat "$work/activity"
exit 0
