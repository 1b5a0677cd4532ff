#!/usr/bin/env bash
# quorvellan.scr /c under Wine with a settings key whose rights refuse writing
# (registry-rights.exe deny: everyone may read it, nobody write it; Wine
# checks a key's rights as Windows does): Return in the dialog is OK, and
#   1. a message box "Quorvellan Screen Saver" appears while the dialog is
#      still up, owned by it (transient for it on the X server), not blank;
#   2. Return dismisses it and the program ends with status 3, the result of
#      a failed save;
#   3. the record stored before is still there, unchanged.
# With QUORVELLAN_SHOTS set to a folder, a screenshot of the box is kept there
# (failed-save-wine.png) to be looked at. The prefix keeps the value it had
# before (or none), and the key its rights.
set -uo pipefail
. "$(dirname "$0")/wine_test_support.sh"
begin_wine_work quorvellan-failed-save
saver=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr
rights=$QUORVELLAN_WINDOWS_BIN/registry-rights.exe

key='HKCU\Control Panel\Desktop\ScreenSaver.Zibe'
subkey='Control Panel\Desktop\ScreenSaver.Zibe'
keep_registry_value "$key" Options
# 640 x 480 x 16, software only, 2.5f, 77 balls, panning view: not what the dialog would write.
seeded=$(printf '%s' 01000000 00000000 00002040 4D000000 00000000)
wine reg add "$key" /v Options /t REG_BINARY /d "$seeded" /f >/dev/null 2>&1 || fail "could not store a record to start from"
run_program 20 "$rights" deny "$subkey" || fail "registry-rights.exe could not make the key read only"
at_exit 'run_program 20 "$rights" allow "$subkey"'

start_program dialog "$saver" /c
dialog=$(wait_for_window "Direct3D Screen Saver Configuration" 20) || fail "the dialog did not appear"
press_keys "$dialog" Return  # OK has the focus

# 1.
box=$(wait_for_window "Quorvellan Screen Saver" 20) || fail "no message box after OK: $(cat "$work/dialog.log")"
wait_for_window "Direct3D Screen Saver Configuration" 0 >/dev/null || fail "the dialog was gone when the message box came"
owner=$(xprop -id "$box" WM_TRANSIENT_FOR 2>/dev/null | awk '/window id/ {print $NF}')
[ -n "$owner" ] && [ "$((owner))" -eq "$((dialog))" ] ||
  fail "the message box is transient for \"$owner\", not for the dialog ($dialog)"
sleep 0.5  # drawn
read -r box_x box_y box_width box_height <<<"$(window_geometry "$box")"
take_screenshot "$work/box.ppm" "${box_width}x${box_height}+${box_x}+${box_y}" || fail "no screenshot"
if [ -n "${QUORVELLAN_SHOTS:-}" ]; then
  mkdir -p "$QUORVELLAN_SHOTS" && import -window root -crop "${box_width}x${box_height}+${box_x}+${box_y}" +repage \
    "$QUORVELLAN_SHOTS/failed-save-wine.png" 2>>"$work/import.log"
fi
colours=$(python3 - "$work/box.ppm" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
pixels = data[header.end():]
print(len({pixels[i:i + 3] for i in range(0, len(pixels), 3)}))
PY
)
[ "$colours" -ge 4 ] || fail "the message box shows $colours colours: nothing in it"

# 2.
press_keys "$box" Return
expect_exit dialog 3 10 "the dialog after the failed save"

# 3.
stored=$(registry_value "$key" Options) || fail "the record stored before is gone"
[ "$stored" = "REG_BINARY $seeded" ] || fail "Options is \"$stored\", not \"REG_BINARY $seeded\""
echo "the message box over the dialog ($colours colours), dismissed by Return, status 3, the record kept"
