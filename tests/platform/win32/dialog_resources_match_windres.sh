#!/usr/bin/env bash
# The host's resource table and the Windows target's resources come from the
# same script; this checks they are the same bytes. The Windows resource
# compiler writes a .res file, and rc-to-cpp.py compares what it compiles the
# script to with that file, resource by resource.
#   dialog_resources_match_windres.sh WINDRES PYTHON SOURCE_DIR
set -euo pipefail
windres=$1 python=$2 source=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$windres" -I "$source/resources" "$source/resources/quorvellan.rc" -O res -o "$scratch/quorvellan.res"
"$windres" -I "$source/resources" "$source/resources/quorvellan.rc" -O coff -o "$scratch/quorvellan.o"
"$python" "$source/scripts/rc-to-cpp.py" -I "$source/resources" --constants "$source/platform/include/winuser.h" \
  --compare-res "$scratch/quorvellan.res" "$source/resources/quorvellan.rc"

# The comparison must be able to fail: one changed style bit is found.
sed 's/BS_DEFPUSHBUTTON | WS_TABSTOP/BS_PUSHBUTTON | WS_TABSTOP/' "$source/resources/quorvellan.rc" > "$scratch/changed.rc"
if "$python" "$source/scripts/rc-to-cpp.py" -I "$source/resources" --constants "$source/platform/include/winuser.h" \
     --compare-res "$scratch/quorvellan.res" "$scratch/changed.rc" 2> "$scratch/changed.err"; then
  echo "a changed script compared equal" >&2
  exit 1
fi
grep -q "dialog template 2003" "$scratch/changed.err"
