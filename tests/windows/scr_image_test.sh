#!/usr/bin/env bash
# What Windows needs to run quorvellan.scr on a bare system: a 32-bit PE GUI
# program whose imports are the system's own DLLs only (a runtime DLL that
# slipped in would be missing there) and that carries its resources.
set -uo pipefail
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools i686-w64-mingw32-objdump
begin_work quorvellan-scr-image

scr=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr
i686-w64-mingw32-objdump -p "$scr" >"$work/headers.log" 2>&1 || fail "objdump cannot read $scr"
i686-w64-mingw32-objdump -h "$scr" >"$work/sections.log" 2>&1 || fail "objdump cannot list the sections of $scr"

grep -q 'file format pei-i386' "$work/headers.log" || fail "not a 32-bit PE image"
grep -Eq '^Subsystem[[:space:]]+00000002' "$work/headers.log" || fail "not a Windows GUI program"
grep -q ' \.rsrc ' "$work/sections.log" || fail "no resource section"

allowed=" advapi32.dll ddraw.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll "
imports=$(awk '/DLL Name:/ {print tolower($3)}' "$work/headers.log" | sort -u)
[ -n "$imports" ] || fail "no imports found: the objdump output changed?"
for dll in $imports; do
  case $allowed in *" $dll "*) ;; *) fail "imports $dll, which is not a system DLL" ;; esac
done
echo "imports:" $imports
