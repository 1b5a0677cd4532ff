#!/usr/bin/env bash
# eight_bit_display_end_to_end.sh QUORVELLAN HELPER: the saver program on a
# virtual X server of 8 bits per pixel, where no device can be set up (the
# set-up refuses a palettised desktop, and SDL cannot draw there): as on
# Windows, what is left is a dark window for the user to dismiss.
#   1. /s: a dark window over the whole screen, still there a second later;
#      a key, a click and a move of 5 pixels each end it with 0 (moves of one
#      pixel there and back do not);
#   2. /p <id>: a dark preview inside another client's window, ended (0) by
#      that window's end.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
helper=$2
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo import convert

begin_work quorvellan-eight-bit

start_virtual_display 650 699 "$work" 1024x768x8
[ -n "$xvfb_pid" ] || fail "no 8-bit virtual X server could be started"
saver_environment

# brightest [WxH+X+Y]: the brightest channel of the screen (or that part of
# it), 0 to 255.
brightest() {
  import -window root ${1:+-crop "$1" +repage} "PNG24:$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -format '%[fx:int(maxima * 255 + 0.5)]' info:
}

# 1. Full screen.
xdotool mousemove 512 384
for ending in key click move; do
  "$saver" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  others+=("$saver_pid")
  screen=$(window_in_tree "Screen Saver")
  [ -n "$screen" ] || fail "$ending: no saver window"
  geometry=$(xwininfo -id "$screen" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
  [ "$geometry" = "1024x768" ] || fail "$ending: the saver window is $geometry, not the whole screen"
  jitter
  kill -0 "$saver_pid" 2>/dev/null || fail "$ending: the saver ended by itself: $(cat "$work/saver.log")"
  light=$(brightest)
  [ "$light" -eq 0 ] || fail "$ending: the saver window is not dark (brightest $light)"
  case $ending in
    key) xdotool key a ;;
    click) xdotool click 1 ;;
    move) xdotool mousemove_relative -- 5 0 ;;
  esac
  expect_end "$saver_pid" 10 0 "the dark saver window after a $ending"
done

# 2. The preview (the helper's window is white: 400 x 300 at 50, 50).
start_parent_window "$helper"
"$saver" /p "$((parent))" >"$work/preview.log" 2>&1 &
preview_pid=$!
others+=("$preview_pid")
for _ in $(seq 50); do
  light=$(brightest 400x300+50+50)
  [ "$light" -eq 0 ] && break
  sleep 0.2
done
[ "$light" -eq 0 ] || fail "preview: the parent window does not show a dark preview (brightest $light)"
kill "$helper_pid"
expect_end "$preview_pid" 10 0 "the dark preview after its parent's end"

echo "PASS: on an 8-bit display /s leaves a dark window that a key, a click and a move end, and /p a dark preview"
exit 0
