#!/usr/bin/env bash
# quorvellan.scr /c under Wine: the configuration dialog, driven with clicks
# and keys, and the options record it stores, read back from the registry:
# HKCU\Control Panel\Desktop\ScreenSaver.Zibe, value Options, REG_BINARY, 20
# bytes: useFixedMode, useHardware, reserved (a float, never shown), ballCount,
# staticView, each 32-bit little-endian.
#   1. Escape after changing every control, with nothing stored: exit 2, nothing stored;
#   2. every control changed from the built-in settings, then a click on OK:
#      exit 1 and exactly their 20 bytes (a ball count typed as 12345 keeps its
#      first four digits);
#   3. every control changed, then a click on Cancel: exit 2, the record as it was;
#   4. a record with every field away from the built-in settings, Return at once:
#      exit 1 and the same 20 bytes back, so the dialog showed each field as stored;
#   5. from there every control changed back and a negative count, then Return;
#   6. the owner, seen in where the dialog opens (its template's 0, 0 is in its
#      owner's client area, or on the screen without one): /c:HWND names it;
#      a blank instead of the colon, the handle 0 or a dead window's make the
#      foreground window the owner; an empty command line opens it with none.
# The prefix keeps the value it had before (or none).
set -uo pipefail
. "$(dirname "$0")/wine_test_support.sh"
begin_wine_work quorvellan-configure
saver=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr

key='HKCU\Control Panel\Desktop\ScreenSaver.Zibe'
keep_registry_value "$key" Options
wine reg delete "$key" /v Options /f >/dev/null 2>&1

# open_dialog LABEL [ARGS...]: quorvellan.scr ARGS (/c when none are given,
# nothing for "(none)"), its dialog up; sets $dialog and its client size in
# pixels. With no window manager the X window is the client area alone, so
# its size over the template's 306 x 202 dialog units gives the pixels per unit.
open_dialog() {
  local label=$1
  shift
  [ $# -gt 0 ] || set -- /c
  [ "$1" = "(none)" ] && set --
  start_program dialog "$saver" "$@"
  dialog=$(wait_for_window "Direct3D Screen Saver Configuration" 20) || fail "$label: the dialog did not appear"
  read -r _ _ dialog_width dialog_height <<<"$(window_geometry "$dialog")"
  press_keys "$dialog" shift  # the keyboard focus, and a key that changes nothing
}

# click_units X Y: a click at the template point (X, Y), in dialog units.
click_units() {
  xdotool mousemove --window "$dialog" "$(($1 * dialog_width / 306))" "$(($2 * dialog_height / 202))" click 1
  sleep 0.1
}
# The controls of template 2003 (resources/quorvellan.rc), clicked 5 units
# into a radio button (on its circle) and at a push button's centre.
click_desktop_mode() { click_units 203 20; }   # 1011 at 198, 15, 82 x 10
click_fixed_mode() { click_units 203 31; }     # 1012 at 198, 26, 89 x 10
click_hardware() { click_units 203 60; }       # 1013 at 198, 55, 97 x 10
click_software_only() { click_units 203 70; }  # 1014 at 198, 65, 72 x 10
click_static_view() { click_units 33 87; }     # 1025 at 28, 82, 118 x 11
click_panning_view() { click_units 33 99; }    # 1026 at 28, 92, 92 x 14
click_ok() { click_units 35 188; }             # 1 at 10, 181, 50 x 14
click_cancel() { click_units 110 188; }        # 2 at 85, 181, 50 x 14

# set_ball_count TEXT: the field 1024 (101, 17, 44 x 12) replaced by TEXT;
# the focus stays in it.
set_ball_count() {
  click_units 123 23
  xdotool key --clearmodifiers Home shift+End
  xdotool type --delay 30 -- "$1"
}

expect_stored() {
  local stored
  stored=$(registry_value "$key" Options) || fail "$2: no Options value stored"
  [ "$stored" = "REG_BINARY $1" ] || fail "$2: Options is \"$stored\", not \"REG_BINARY $1\""
}

expect_nothing_stored() {
  local stored
  stored=$(registry_value "$key" Options) && fail "$1: Options was stored: $stored"
  return 0
}

# Record fields in stored order, as hex: 0, 1, 1.0f, 50, 1 are the built-in settings.
record() { printf '%s' "$@"; }

# 1.
open_dialog "Escape"
set_ball_count 77
click_fixed_mode
click_software_only
click_panning_view
press_keys "$dialog" Escape
expect_exit dialog 2 10 "the dialog after Escape"
expect_nothing_stored "Escape"

# 2. 640 x 480 x 16, software only, 1.0f, 1234 balls, panning view.
open_dialog "OK"
set_ball_count 12345
click_fixed_mode
click_software_only
click_panning_view
click_ok
expect_exit dialog 1 10 "the dialog after a click on OK"
expect_stored "$(record 01000000 00000000 0000803F D2040000 00000000)" "a click on OK"

# 3.
open_dialog "Cancel"
set_ball_count 9
click_desktop_mode
click_hardware
click_static_view
click_cancel
expect_exit dialog 2 10 "the dialog after a click on Cancel"
expect_stored "$(record 01000000 00000000 0000803F D2040000 00000000)" "a click on Cancel"

# 4. 640 x 480 x 16, software only, 2.5f, 7 balls, panning view; the focus
# starts on OK.
seeded=$(record 01000000 00000000 00002040 07000000 00000000)
wine reg add "$key" /v Options /t REG_BINARY /d "$seeded" /f >/dev/null 2>&1 || fail "could not store a record to start from"
open_dialog "Return at once"
press_keys "$dialog" Return
expect_exit dialog 1 10 "the dialog after Return"
expect_stored "$seeded" "Return at once"

# 5. The desktop's mode, hardware, 2.5f as read, -42 balls, static view;
# Return in the field is the default button's.
open_dialog "Return after changes"
click_desktop_mode
click_hardware
click_static_view
set_ball_count -42
press_keys "$dialog" Return
expect_exit dialog 1 10 "the dialog after changes and Return"
expect_stored "$(record 00000000 01000000 00002040 D6FFFFFF 01000000)" "Return after changes"

# 6. Two windows of ours, "named" and then "front", which as the newest
# top-level window is the foreground one. The cases that fall back on the
# foreground window come first: a closing dialog activates its owner. Both
# leave room for the dialog, whose pixel size follows the fonts the machine
# has: one that would leave the screen is moved back onto it.
start_preview_parent named --at 360,260 100 80
named=$parent_hwnd named_x=$parent_x named_y=$parent_y
start_preview_parent front --at 100,100 100 80
front_x=$parent_x front_y=$parent_y
declare -A opened_at=()
for case in "(none)" "/c $named" "/c:0" "/c:99999999" "/c:$named"; do
  # shellcheck disable=SC2086 # the words are the command line
  open_dialog "$case" $case
  read -r x y _ _ <<<"$(window_geometry "$dialog")"
  opened_at[$case]="$x $y"
  press_keys "$dialog" Escape
  expect_exit dialog 2 10 "the dialog of \"$case\" after Escape"
done
for case in "/c:0" "/c:99999999"; do
  [ "${opened_at[$case]}" = "${opened_at["/c $named"]}" ] ||
    fail "\"$case\" opened at ${opened_at[$case]}, \"/c $named\" at ${opened_at["/c $named"]}: not both on the foreground window"
done
read -r x y <<<"${opened_at["/c $named"]}"
read -r named_dialog_x named_dialog_y <<<"${opened_at["/c:$named"]}"
[ "$((named_dialog_x - x)) $((named_dialog_y - y))" = "$((named_x - front_x)) $((named_y - front_y))" ] ||
  fail "\"/c:$named\" opened at $named_dialog_x $named_dialog_y, the foreground's dialog at $x $y: not as far apart as the windows"
[ "${opened_at["(none)"]}" != "${opened_at["/c $named"]}" ] && [ "${opened_at["(none)"]}" != "${opened_at["/c:$named"]}" ] ||
  fail "with no arguments the dialog opened at ${opened_at["(none)"]}, on one of our windows"
touch "$work/named.stop" "$work/front.stop"
expect_exit named 0 10 "the named owner"
expect_exit front 0 10 "the foreground window"

echo "PASS: /c stores exactly the 20 bytes of the dialog's settings on OK and Return, nothing on Escape and Cancel; its owner"
