#!/usr/bin/env bash
# quorvellan_end_to_end.sh QUORVELLAN HELPER PNG_PIXELS [WM]: the saver program
# on a virtual X server of its own, bare or under the window manager WM (none,
# the default; openbox; xfwm4), beside a desktop panel along the bottom edge,
# started the way the system starts a screen saver, driven with real input
# (xdotool) and read back from the screen (import) and from the option store:
#   1. /s: the arena full screen, all four paddle colours on it, no OpenGL
#      loaded (no thread or library of Mesa's), the window (and a manager's
#      frame around it) covering the whole screen and the panel, the
#      program's icon on it; a second /s while it runs ends at once with 0;
#      a key press ends the first with 0, with no focus given to it but by the manager;
#      the mouse: the first moves and moves of up to 4 pixels (x plus y) keep
#      it running, a move of 5 pixels from where it started ends it with 0;
#   2. /c: the configuration dialog (under a manager, in a frame with a
#      title); a ball count of 123 and "Panning view", then Return: exit 1,
#      and the store holds the 20-byte record; every setting changed, then a
#      click on OK: exit 1, the record holds them all; changes, then a click
#      on Cancel: exit 2, the store as it was; Escape with no store: exit 2
#      and nothing stored; a dialog closed by its close box (exit 2), then at
#      once a second /c, whose dialog shows, takes the keyboard and stores;
#   3. /p <id>: the preview inside another client's window, no OpenGL
#      loaded, which a key and a click do not end, ended (exit 0) by that
#      window's end;
#   4. command lines that run nothing: exit 255 (-1);
#   5. on a 16:9 screen: with the built-in options the 640 x 480 mode, its
#      aspect kept (black bars left and right); after "Use software only" and
#      "Use desktop settings" through /c, the desktop's own size (the floor
#      reaches the bottom-left corner).
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
helper=$2
png_pixels=$3
wm=${4:-none}
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo xprop import python3

begin_work quorvellan-e2e

start_virtual_display 200 249 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
start_window_manager "$wm"
start_panel "$helper"
saver_environment  # and an option store of a user of our own

# wait_exit PID STATUS WHAT: the process ends within 10 s with that status.
wait_exit() { expect_end "$1" 10 "$2" "$3: quorvellan"; }

# still_running PID WHAT: the process has not ended a second after the input
# that must not end it (the one check that can only wait a fixed time).
still_running() {
  sleep 1
  kill -0 "$1" 2>/dev/null || fail "$2: quorvellan ended"
}

# brightest FILE X0 X1 Y0 Y1: the brightest channel value of the pixels
# X0..X1, Y0..Y1 (inclusive) of a screenshot; 0 when they are all black.
brightest() {
  python3 - "$png_pixels" "$@" <<'PY'
import os, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))
from png_pixels import read_png
path, x0, x1, y0, y1 = sys.argv[2], *map(int, sys.argv[3:7])
_, _, rows = read_png(path)
print(max(max(rows[y][3 * x0:3 * (x1 + 1)]) for y in range(y0, y1 + 1)))
PY
}

# start_saver: /s, up and drawing, over the whole screen: its window, and
# what holds it on the root (a manager's frame, with no border or title
# here), cover the screen, and no pixel of the panel shows. Sets saver_pid
# and screen (its window).
start_saver() {
  forget_gdk_visuals
  "$saver" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  others+=("$saver_pid")
  local found status
  found=$(paddles_on_screen)
  if [ "$found" != "red green blue yellow" ]; then
    kill -0 "$saver_pid" 2>/dev/null || {
      wait "$saver_pid"
      status=$?
      fail "full screen: quorvellan /s ended with status $status, showing the paddle colours '$found'"
    }
    fail "full screen: the screen shows the paddle colours '$found'"
  fi
  expect_no_opengl "$saver_pid" "full screen"
  screen=$(window_in_tree "Screen Saver")
  [ -n "$screen" ] || fail "full screen: no saver window"
  local whole
  whole=$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print "0 0 " w "x" h}')
  expect_geometry "$screen" "$whole" "full screen: the window"
  expect_geometry "$(window_frame "$screen")" "$whole" "full screen: the window's frame"
  local shown
  shown=$(panel_showing)
  [ "$shown" -eq 0 ] || fail "full screen: $shown pixels of the panel show"
}

# pointer_at: the pointer's position, "X Y". xdotool also reads the window
# under the pointer, and dies of BadWindow when that window goes meanwhile
# (the saver ending on the very move being read): it is asked again.
pointer_at() {
  local at=""
  for _ in 1 2 3 4 5; do
    at=$(xdotool getmouselocation 2>/dev/null | sed -E 's/^x:([0-9]+) y:([0-9]+).*/\1 \2/')
    [ -n "$at" ] && break
    sleep 0.1
  done
  echo "$at"
}

# give_focus ID: with no window manager the keyboard focus is where the
# pointer is (PointerRoot), and is given here as a manager would. Under one,
# nothing: the focus is the manager's to give, and a window it does not give
# it to is a fault the test is there to see.
give_focus() {
  [ "$wm" = none ] && { xdotool windowfocus --sync "$1" 2>/dev/null || true; }
  return 0
}

# 1. Full screen: a second start, a key press.
test_full_screen() {
  start_saver
  [ "$(window_geometry "$screen")" = "0 0 1024x768" ] || fail "full screen: the window is not the whole screen"
  # What a window manager shows of it: the program's icon.
  xprop -id "$screen" _NET_WM_ICON 2>/dev/null | grep -q "Icon (32 x 32)" ||
    fail "full screen: the window has no 32 x 32 _NET_WM_ICON"

  "$saver" /s >"$work/second.log" 2>&1 &
  local second_pid=$!
  others+=("$second_pid")
  wait_exit "$second_pid" 0 "a second full-screen start"
  kill -0 "$saver_pid" 2>/dev/null || fail "the second start ended the first saver"

  give_focus "$screen"
  xdotool key a
  wait_exit "$saver_pid" 0 "full screen after a key press"
}

# 1. Full screen: the mouse, moved as a device moves it (XTest). Distances are
# from where the saver found the cursor when its window was made.
test_mouse_movement() {
  start_saver
  local x0 y0 x y
  read -r x0 y0 <<<"$(pointer_at)"
  jitter
  read -r x y <<<"$(pointer_at)"
  [ "$x $y" = "$x0 $y0" ] || fail "mouse: the pointer is at $x $y after the jitter, not at $x0 $y0"
  still_running "$saver_pid" "full screen after moves of one pixel"

  xdotool mousemove_relative -- 2 2
  read -r x y <<<"$(pointer_at)"
  [ "$x $y" = "$((x0 + 2)) $((y0 + 2))" ] || fail "mouse: the pointer is at $x $y, not 4 pixels from $x0 $y0"
  still_running "$saver_pid" "full screen after a move to 4 pixels from the start"

  xdotool mousemove_relative -- 1 0
  read -r x y <<<"$(pointer_at)"
  [ "$x $y" = "$((x0 + 3)) $((y0 + 2))" ] || fail "mouse: the pointer is at $x $y, not 5 pixels from $x0 $y0"
  wait_exit "$saver_pid" 0 "full screen after a move to 5 pixels from the start"
}

# 1. Full screen: a warped pointer (an absolute move, as a program moves it)
# counts like a device's move: 4 pixels away it runs on, 5 pixels ends it.
test_pointer_warp() {
  start_saver
  local x0 y0
  read -r x0 y0 <<<"$(pointer_at)"
  jitter
  xdotool mousemove "$((x0 + 4))" "$y0"
  still_running "$saver_pid" "full screen after a warp to 4 pixels from the start"
  xdotool mousemove "$((x0 + 5))" "$y0"
  wait_exit "$saver_pid" 0 "full screen after a warp to 5 pixels from the start"
}

# 2. The configuration dialog.
dialog_title="Direct3D Screen Saver Configuration"
start_dialog() {
  "$saver" "$@" >"$work/dialog.log" 2>&1 &
  dialog_pid=$!
  others+=("$dialog_pid")
  dialog=""
  for _ in $(seq 100); do
    dialog=$(xdotool search --onlyvisible --name "$dialog_title" 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    kill -0 "$dialog_pid" 2>/dev/null || fail "quorvellan $* ended before showing its dialog"
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "quorvellan $*: the dialog did not appear"
  sleep 0.3  # GTK's first frame, before input arrives
  give_focus "$dialog"
  read -r dialog_width dialog_height <<<"$(xwininfo -id "$dialog" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')"
  [ "$wm" = none ] || expect_dialog_frame
}
# expect_dialog_frame: under a window manager the dialog's window is the
# client inside a frame of the manager's, with a title bar above it
# (_NET_FRAME_EXTENTS: left, right, top, bottom), and wholly on the screen.
# The manager frames it in its own time: the window may be found before
# (seen under the sanitizers with xfwm4), so the frame is waited for.
expect_dialog_frame() {
  local frame="" extents="" left right top bottom fx fy fsize cx cy csize
  for _ in $(seq 50); do
    frame=$(window_frame "$dialog")
    extents=$(xprop -id "$dialog" _NET_FRAME_EXTENTS 2>/dev/null | awk -F' = ' '/=/ {print $2}' | tr -d ,)
    [ "$((frame))" -ne "$((dialog))" ] && [ -n "$extents" ] && break
    sleep 0.1
  done
  [ "$((frame))" -ne "$((dialog))" ] || fail "quorvellan: the dialog has no frame under $wm"
  read -r left right top bottom <<<"$extents"
  [ -n "$bottom" ] && [ "$top" -gt "$bottom" ] && [ "$top" -ge 10 ] ||
    fail "quorvellan: the dialog's frame under $wm has no title bar (extents '$extents')"
  read -r fx fy fsize <<<"$(window_geometry "$frame")"
  read -r cx cy csize <<<"$(window_geometry "$dialog")"
  [ "$cx $cy" = "$((fx + left)) $((fy + top))" ] ||
    fail "quorvellan: the dialog is at $cx $cy in a frame at $fx $fy with extents $extents"
  local width height
  read -r width height <<<"$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')"
  [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + ${fsize%x*})) -le "$width" ] && [ $((fy + ${fsize#*x})) -le "$height" ] ||
    fail "quorvellan: the dialog's frame ($fsize at $fx $fy) is not wholly on the screen"
}
# click_units X Y: a click on the dialog at the template point (X, Y) in
# dialog units. The template (resources/quorvellan.rc) is 306 x 202 units and
# the X window named by the title is the client area alone (a window
# manager's frame is its parent), so the window's size over the template's
# gives the pixels per unit whatever font the GTK host measured. Radio buttons
# are clicked 5 units into their rectangle, on their indicator, buttons at
# their centre.
click_units() {
  xdotool mousemove --window "$dialog" "$(($1 * dialog_width / 306))" "$(($2 * dialog_height / 202))" click 1
  sleep 0.2
}
# set_ball_count N: the ball-count field (101, 17, 44 x 12) replaced by N.
set_ball_count() {
  click_units 123 23
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 50 "$1"
}
click_desktop_mode() { click_units 203 20; }   # (198, 15, 82 x 10)
click_fixed_mode() { click_units 203 31; }     # (198, 26, 89 x 10)
click_hardware() { click_units 203 60; }       # (198, 55, 97 x 10)
click_software_only() { click_units 203 70; }  # (198, 65, 72 x 10)
click_static_view() { click_units 33 87; }     # (28, 82, 118 x 11)
click_panning_view() { click_units 31 99; }    # (28, 92, 92 x 14)
click_ok() { click_units 35 188; }             # (10, 181, 50 x 14)
click_cancel() { click_units 110 188; }        # (85, 181, 50 x 14)

test_dialog_return() {
  start_dialog /c
  set_ball_count 123
  click_panning_view
  click_units 123 23  # back to the field, where Return is the default button's
  xdotool key Return
  wait_exit "$dialog_pid" 1 "the dialog after Return"
  # desktop mode, hardware, reserved 1.0f, 123 balls, panning view
  expect_stored "00,00,00,00,01,00,00,00,00,00,80,3f,7b,00,00,00,00,00,00,00" "OK after Return"
}

# Every setting away from the built-in ones, then a click on OK.
test_dialog_all_settings() {
  rm -rf "$XDG_CONFIG_HOME/quorvellan"
  start_dialog /c
  set_ball_count 200
  click_panning_view
  click_software_only
  click_fixed_mode
  click_ok
  wait_exit "$dialog_pid" 1 "the dialog after a click on OK"
  # 640 x 480 x 16, software, reserved 1.0f, 200 balls, panning view
  expect_stored "01,00,00,00,00,00,00,00,00,00,80,3f,c8,00,00,00,00,00,00,00" "a click on OK"
}

# Changes, then a click on Cancel: the store byte for byte as it was.
test_dialog_cancel() {
  [ -f "$store" ] || fail "cancel: no store to keep"
  cp "$store" "$work/store-before"
  start_dialog /c
  set_ball_count 7
  click_static_view
  click_hardware
  click_desktop_mode
  click_cancel
  wait_exit "$dialog_pid" 2 "the dialog after a click on Cancel"
  cmp -s "$store" "$work/store-before" || fail "Cancel changed the store: $(cat "$store")"
}

test_dialog_escape() {
  rm -rf "$XDG_CONFIG_HOME/quorvellan"
  start_dialog "-c:0"
  xdotool key Escape
  wait_exit "$dialog_pid" 2 "the dialog after Escape"
  [ -e "$store" ] && fail "Cancel stored something: $(cat "$store")"
}

# A dialog closed by its close box, then at once another /c: the window that
# was active is gone, and some managers (openbox) leave the root's
# _NET_ACTIVE_WINDOW naming it, which the second run must not take for its
# owner. Its dialog shows, has the keyboard without a click (Escape is not
# enough: Return on a changed ball count must store it), and stores.
test_dialog_again() {
  rm -rf "$XDG_CONFIG_HOME/quorvellan"
  start_dialog /c
  "$helper" close "$dialog" || fail "cannot send the close request"
  wait_exit "$dialog_pid" 2 "the dialog after its close box"
  [ -e "$store" ] && fail "the close box stored something: $(cat "$store")"

  start_dialog /c
  set_ball_count 77
  click_units 123 23  # the field keeps the focus; Return is the default button's
  xdotool key Return
  wait_exit "$dialog_pid" 1 "the second dialog after Return"
  # desktop mode, hardware, reserved 1.0f, 77 balls, static view
  expect_stored "00,00,00,00,01,00,00,00,00,00,80,3f,4d,00,00,00,01,00,00,00" "the second dialog's OK"
}

# 3. The preview inside another client's window (white, 400 x 300, at 50, 50
# bare; a window manager places it itself, and frames it).
test_preview() {
  start_parent_window "$helper"
  forget_gdk_visuals
  "$saver" /p "$((parent))" >"$work/preview.log" 2>&1 &
  local preview_pid=$!
  others+=("$preview_pid")
  local px py size found
  read -r px py size <<<"$(window_geometry "$parent")"
  [ "$size" = "400x300" ] || fail "preview: the parent window is $size"
  [ "$wm" != none ] || [ "$px $py" = "50 50" ] || fail "preview: the parent window is at $px $py"
  found=$(paddles_on_screen "$size+$px+$py")
  [ "$found" = "red green blue yellow" ] || fail "preview: the parent window shows the paddle colours '$found'"
  kill -0 "$preview_pid" 2>/dev/null || fail "the preview ended by itself"
  expect_no_opengl "$preview_pid" "preview"

  # Real input over the preview. With no window manager the keyboard focus
  # follows the pointer, and under one the click gives the parent's frame
  # the focus; either way the key goes where the click does.
  xdotool mousemove --window "$parent" 200 150
  xdotool click 1
  xdotool key a
  xdotool mousemove_relative -- 20 20
  still_running "$preview_pid" "the preview after a click, a key and a move"

  kill "$helper_pid"
  wait_exit "$preview_pid" 0 "the preview after its parent's end"

  # The parent may go in the middle of a present (a settings program closes
  # its preview pane whenever it likes): a few more times, while frames come.
  local round
  for round in 1 2 3 4 5; do
    start_parent_window "$helper"
    "$saver" /p "$((parent))" >"$work/preview-$round.log" 2>&1 &
    preview_pid=$!
    others+=("$preview_pid")
    still_running "$preview_pid" "preview round $round before its parent's end"
    kill "$helper_pid"
    wait_exit "$preview_pid" 0 "preview round $round after its parent's end"
  done
}

# 4. Nothing to run.
test_refused_command_lines() {
  local arguments status
  for arguments in "/x" "/p" "/p 0" "/p:$((parent))" "/a"; do
    # shellcheck disable=SC2086 # the words are the command line
    "$saver" $arguments >"$work/refused.log" 2>&1
    status=$?
    [ "$status" -eq 255 ] || fail "quorvellan $arguments ended with status $status, not 255"
  done
}

# 5. The stored options in the next full-screen run, on a 16:9 screen of its
# own. The bottom-left strip (x 0..100, y 650..710) lies in the left bar of
# a 640 x 480 picture scaled to 960 x 720 (160 black columns each side), and
# on the floor of the static view drawn at 1280 x 720, which reaches the left
# edge above y 700.
test_stored_mode() {
  # The new server before the old one ends: it takes another display number
  # than the one just given up, which a test starting beside us may take.
  local old_xvfb=$xvfb_pid
  others+=("$old_xvfb")
  start_virtual_display 200 249 "$work" 1280x720
  [ -n "$xvfb_pid" ] || fail "no 1280 x 720 virtual X server could be started"
  stop_window_manager
  kill "$panel_pid" 2>/dev/null
  wait "$panel_pid" 2>/dev/null
  kill "$old_xvfb" 2>/dev/null
  wait "$old_xvfb" 2>/dev/null

  start_window_manager "$wm"
  start_panel "$helper"

  rm -rf "$XDG_CONFIG_HOME/quorvellan"
  start_saver
  local light
  light=$(brightest "$work/shot.png" 0 100 650 710)
  [ "$light" -eq 0 ] || fail "built-in options: the bottom-left strip is not black (brightest $light): not 640 x 480 with its aspect kept"
  xdotool key a
  wait_exit "$saver_pid" 0 "full screen in 640 x 480 after a key press"

  start_dialog /c
  click_software_only
  click_desktop_mode
  click_ok
  wait_exit "$dialog_pid" 1 "the dialog after a click on OK"
  # desktop mode, software, reserved 1.0f, 50 balls, static view
  expect_stored "00,00,00,00,00,00,00,00,00,00,80,3f,32,00,00,00,01,00,00,00" "software in the desktop's mode"

  start_saver
  [ "$(window_geometry "$screen")" = "0 0 1280x720" ] || fail "desktop mode: the window is not the whole screen"
  # The floor there is lit by the paddles' lights as they move, dimly at
  # times (a brightest value of 9 seen): a few frames, until one shows it.
  for _ in $(seq 20); do
    light=$(brightest "$work/shot.png" 0 100 650 710)
    [ "$light" -ge 4 ] && break
    sleep 0.5
    import -window root "PNG24:$work/shot.png" 2>/dev/null
  done
  [ "$light" -ge 4 ] || fail "desktop mode: the bottom-left strip stays black (brightest $light): not drawn at 1280 x 720"
  xdotool key a
  wait_exit "$saver_pid" 0 "full screen in the desktop's mode after a key press"
}

test_full_screen
test_mouse_movement
test_pointer_warp
test_dialog_return
test_dialog_all_settings
test_dialog_cancel
test_dialog_escape
test_dialog_again
test_preview
test_refused_command_lines
test_stored_mode

echo "PASS ($wm): full screen, a second start, the mouse, the dialog's OK, Cancel, Escape and a second dialog after one closed, the preview and its input, the refused command lines, and the stored mode"
exit 0
