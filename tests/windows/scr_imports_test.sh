#!/usr/bin/env bash
# The Windows quorvellan.scr loads on: every function it imports, with the
# first Windows of each family that has it (tests/windows/scr_imports.txt),
# and the versions its PE header names.
#   - Win32 and C runtime functions: in Windows 98 and in NT 4.0. A function
#     that only the NT family has, or one first in Windows Me, NT 5.0 or
#     later, fails; so does one missing from the table.
#   - DirectX 7 (Direct3D 7 is what the saver draws with): the 95 family
#     gets it as a redistributed runtime, the NT family from Windows 2000 on;
#     listed, not failed.
#   - The header: operating system and subsystem version 4.0.
# Prints every import with its versions, then the oldest Windows of each
# family, what Windows 95 lacks and which functions it has only as stubs.
#   scr_imports_test.sh [IMAGE]   another image than $QUORVELLAN_WINDOWS_BIN/quorvellan.scr
set -uo pipefail
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools i686-w64-mingw32-objdump awk
begin_work quorvellan-scr-imports

scr=${1:-${QUORVELLAN_WINDOWS_BIN:?run through scripts/test-windows, or name the image}/quorvellan.scr}
table=$(dirname "$0")/scr_imports.txt
i686-w64-mingw32-objdump -p "$scr" >"$work/headers.txt" 2>&1 || fail "objdump cannot read $scr"

for field in MajorOSystemVersion MinorOSystemVersion MajorSubsystemVersion MinorSubsystemVersion; do
  value=$(awk -v f="$field" '$1 == f {print $2}' "$work/headers.txt")
  case $field in Major*) want=4 ;; *) want=0 ;; esac
  [ "$value" = "$want" ] || fail "the PE header's $field is '$value', not $want"
done
echo "PE header: operating system 4.0, subsystem 4.0"

# "DLL FUNCTION" per import; "DLL #N" for one by ordinal (objdump shows
# <none> for its name).
awk '/^[[:space:]]*DLL Name:/ {dll = $3; next}
     /^[[:space:]]*$/ {dll = ""; next}
     dll != "" && $1 ~ /^[0-9a-f]+$/ && NF >= 2 && $2 ~ /^[0-9]+$/ {
       print dll, (NF >= 3 && $3 != "<none>") ? $3 : "#" $2 }' "$work/headers.txt" >"$work/imports.txt"
[ -s "$work/imports.txt" ] || fail "no imports found in $scr: the objdump output changed?"

awk -v report="$work/report.txt" '
  function rank95(v) { return v == "95" ? 1 : v == "stub" ? 1 : v == "98" ? 2 : v == "Me" ? 3 : 9 }
  BEGIN { oldest95 = "95"; oldestNT = "3.1" }
  FNR == NR {
    if ($0 ~ /^[[:space:]]*(#|$)/) next
    known[tolower($1) " " $2] = $3 " " $4 " " $5
    next
  }
  {
    entry = tolower($1) " " $2
    imported[$1]++
    if (!(entry in known)) { bad = bad "\n  " $1 " " $2 ": not in the table"; next }
    split(known[entry], v, " ")
    printf "%-14s %-32s %-5s %-5s %s\n", $1, $2, v[1], v[2], v[3] > report
    if (v[3] == "DirectX7") { directx = directx " " $2; next }
    if (v[3] != "-") { bad = bad "\n  " $1 " " $2 ": comes with " v[3]; next }
    why = ""
    if (v[1] == "none") why = "NT only"
    else if (rank95(v[1]) > 2) why = "first in Windows " v[1]
    if (v[2] + 0 > 4.0) why = why (why != "" ? ", " : "") "first in NT " v[2]
    if (why != "") { bad = bad "\n  " $1 " " $2 ": " why; next }
    if (v[1] == "stub") stubs = stubs " " $2
    else if (v[1] != "95") { lacking[$1]++; lacks[$1] = lacks[$1] " " $2 }
    if (rank95(v[1]) > rank95(oldest95)) { oldest95 = v[1]; why95 = $2 }
    if (v[2] + 0 > oldestNT + 0) { oldestNT = v[2]; whyNT = $2 }
  }
  END {
    if (bad != "") { print "unfit imports:" bad; exit 1 }
    printf "oldest Windows for Win32 and the C runtime: %s (%s), NT %s (%s)\n", oldest95, why95, oldestNT, whyNT
    if (directx != "") print "DirectX 7 (95 family: the runtime installed; NT family: Windows 2000 and later):" directx
    for (dll in lacking)
      if (lacking[dll] == imported[dll]) missing95 = missing95 " " dll " (all " imported[dll] " of its functions)"
      else missing95 = missing95 " " dll ":" lacks[dll]
    if (missing95 != "") print "Windows 95 lacks:" missing95
    if (stubs != "") print "stubs on the 95 family:" stubs
  }' "$table" "$work/imports.txt" >"$work/verdict.txt"
status=$?
echo "imports of $scr ($(wc -l <"$work/imports.txt")): DLL, function, first in the 95 family, in NT, needs"
[ -f "$work/report.txt" ] && cat "$work/report.txt"
cat "$work/verdict.txt"
[ "$status" -eq 0 ] || fail "$scr imports what Windows 98 or NT 4.0 lacks"
