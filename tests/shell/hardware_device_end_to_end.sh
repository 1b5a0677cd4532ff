#!/usr/bin/env bash
# hardware_device_end_to_end.sh QUORVELLAN HELPER PNG_PIXELS: the saver with
# OpenGL's software renderer counted as 3D hardware (QUORVELLAN_SOFTWARE_GL=1)
# on a 1920 x 1080 virtual X server of its own, with the built-in options,
# whose ladder starts with the hardware device in the desktop's mode:
#   1. /s takes that rung: OpenGL is loaded, and the picture has the
#      desktop's own size and depth: the bottom-left strip, black in the
#      640 x 480 picture scaled with its aspect kept (240 black columns each
#      side), shows the lit floor, and the picture has more than the 32 levels
#      of red a 16-bit mode can show;
#   2. /p inside another client's window draws there (all four paddles in the
#      window) through OpenGL too, and ends with 0 when that window goes;
#   3. without the variable, /s loads no OpenGL and shows the 640 x 480
#      picture with its bars, as on a machine without 3D hardware.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
helper=$2
png_pixels=$3
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo import python3

begin_work hardware-device-e2e
start_virtual_display 500 529 "$work" 1920x1080
[ -n "$xvfb_pid" ] || fail "no 1920 x 1080 virtual X server could be started"
saver_environment

# picture_figures FILE: "BRIGHTEST_BOTTOM_LEFT RED_LEVELS" of a screenshot:
# the brightest channel in x 0..200, y 1000..1070, and how many red values
# occur anywhere.
picture_figures() {
  python3 - "$png_pixels" "$1" <<'PY'
import os, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))
from png_pixels import read_png
_, _, rows = read_png(sys.argv[2])
corner = max(max(rows[y][0:3 * 201]) for y in range(1000, 1071))
reds = {row[i] for row in rows for i in range(0, len(row), 3)}
print(corner, len(reds))
PY
}

# opengl_libraries PID: the OpenGL libraries and drivers the process maps.
opengl_libraries() {
  grep -E '/lib(GL|GLX|EGL|gallium)[^/]*\.so|_dri\.so' /proc/"$1"/maps 2>/dev/null | awk '{print $6}' | sort -u |
    tr '\n' ' '
}

# start_full_screen WHAT: /s up with all four paddles on the screen; sets saver_pid.
start_full_screen() {
  forget_gdk_visuals
  "$saver" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  others+=("$saver_pid")
  local found
  found=$(paddles_on_screen)
  [ "$found" = "red green blue yellow" ] || fail "$1: the screen shows the paddle colours '$found'"
}

# 1. Full screen through OpenGL. The floor in the corner is lit by the
# paddles' lights as they move, dimly at times: a few frames, until one shows it.
export QUORVELLAN_SOFTWARE_GL=1
start_full_screen "full screen with the variable"
[ -n "$(opengl_libraries "$saver_pid")" ] || fail "full screen with the variable: no OpenGL is loaded"
for _ in $(seq 20); do
  read -r corner reds < <(picture_figures "$work/shot.png")
  [ "$corner" -ge 4 ] && [ "$reds" -gt 32 ] && break
  sleep 0.5
  import -window root "PNG24:$work/shot.png" 2>/dev/null
done
[ "$corner" -ge 4 ] || fail "full screen with the variable: the bottom-left strip is black (brightest $corner): not drawn at 1920 x 1080"
[ "$reds" -gt 32 ] || fail "full screen with the variable: $reds levels of red: not drawn in 32 bits"
hardware_reds=$reds
xdotool key a
expect_end "$saver_pid" 10 0 "full screen with the variable after a key press: quorvellan"

# 2. The preview in another client's 640 x 480 window at (100, 100).
start_parent_window "$helper" 100 100 640 480
"$saver" /p "$((parent))" >"$work/preview.log" 2>&1 &
preview_pid=$!
others+=("$preview_pid")
found=$(paddles_on_screen 640x480+100+100)
[ "$found" = "red green blue yellow" ] || fail "the preview with the variable: its window shows the paddle colours '$found'"
[ -n "$(opengl_libraries "$preview_pid")" ] || fail "the preview with the variable: no OpenGL is loaded"
kill_own "$helper_pid"
wait "$helper_pid" 2>/dev/null
expect_end "$preview_pid" 10 0 "the preview with the variable after its window went: quorvellan"
grep -Eq 'Sanitizer|runtime error' "$work/preview.log" && fail "the preview with the variable: $(head -c 2000 "$work/preview.log")"

# 3. The same machine without the variable.
unset QUORVELLAN_SOFTWARE_GL
start_full_screen "full screen without the variable"
expect_no_opengl "$saver_pid" "full screen without the variable"
read -r corner reds < <(picture_figures "$work/shot.png")
[ "$corner" -eq 0 ] || fail "full screen without the variable: the bottom-left strip is lit (brightest $corner): not the 640 x 480 picture"
xdotool key a
expect_end "$saver_pid" 10 0 "full screen without the variable after a key press: quorvellan"

echo "PASS: the hardware rung through OpenGL at 1920 x 1080 ($hardware_reds levels of red), its preview, and the software rung without the variable"
exit 0
