#!/usr/bin/env bash
# What Windows needs to run quorvellan.scr on a bare system: a 32-bit PE GUI
# program whose imports are the system's own DLLs only (a runtime DLL that
# slipped in would be missing there) and that carries its resources. Which
# functions it imports from them: scr_imports_test.sh. It ships stripped, and
# its debug link names quorvellan.scr.debug beside it, the symbols of this
# very image (the link's checksum is that file's CRC-32).
set -uo pipefail
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools i686-w64-mingw32-objdump i686-w64-mingw32-nm python3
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

grep -q ' \.gnu_debuglink ' "$work/sections.log" || fail "no debug link"
! grep -q ' \.debug_' "$work/sections.log" || fail "debug sections in the shipped image"
i686-w64-mingw32-nm "$scr" >"$work/symbols.txt" 2>&1
grep -q 'no symbols' "$work/symbols.txt" || fail "the shipped image has symbols: $(head -n 3 "$work/symbols.txt")"
i686-w64-mingw32-objdump -s -j .gnu_debuglink "$scr" >"$work/debuglink.txt" 2>&1 || fail "objdump cannot read the debug link"
debug_file=$(python3 - "$work/debuglink.txt" "$(dirname "$scr")" 2>&1 <<'PY'
import os, re, sys, zlib
data = bytearray()
for line in open(sys.argv[1]):
    m = re.match(r"^ [0-9a-f]+ ((?:[0-9a-f]{2,8} ){1,4})", line)
    if m:
        data += bytes.fromhex(m.group(1).replace(" ", ""))
name = data.split(b"\0")[0].decode()
crc = int.from_bytes(data[-4:], "little")
path = os.path.join(sys.argv[2], name)
if not os.path.isfile(path):
    sys.exit(f"the debug link names {name}, which is not beside the image")
actual = zlib.crc32(open(path, "rb").read())
if actual != crc:
    sys.exit(f"{name} has CRC-32 {actual:08x}, the link says {crc:08x}: not this image's symbols")
print(path)
PY
) || fail "$debug_file"
i686-w64-mingw32-nm "$debug_file" >"$work/debug-symbols.txt" 2>&1
grep -q ' T __Z10ShellEntryv$' "$work/debug-symbols.txt" || fail "$debug_file has no symbol for ShellEntry()"
echo "stripped, symbols in $(basename "$debug_file")"
