#!/usr/bin/env bash
# quorvellan.scr /s under Wine: the arena full screen, all four paddle
# colours on it; a second /s while it runs ends at once with 0 and leaves the
# first running; a key press ends the first with 0. Then two more runs: the
# first mouse moves and jitter of a pixel keep it running; a move of 4 pixels
# in all does too, one of 5 ends it with 0; a button press ends it with 0.
set -uo pipefail
. "$(dirname "$0")/wine_test_support.sh"
begin_wine_work quorvellan-full-screen
saver=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr

# The built-in options (the desktop's mode, 50 balls): a stored 640 x 480 x 16
# cannot be set on a virtual X server, and the saver then draws nothing.
key='HKCU\Control Panel\Desktop\ScreenSaver.Zibe'
keep_registry_value "$key" Options
wine reg delete "$key" /v Options /f >/dev/null 2>&1

# Enough pixels of each colour that a few tinted balls cannot make one up:
# a paddle and the pool of its light give thousands at 1024 x 768.
min_pixels=200

read -r _ _ screen_width screen_height <<<"$(window_geometry "$(xwininfo -root | awk '/Window id:/ {print $4}')")"

# start_saver RUN: /s, its window up and covering the screen; sets $window.
start_saver() {
  start_program "$1" "$saver" /s
  window=$(wait_for_window "Screen Saver" 20) || fail "$1: no \"Screen Saver\" window appeared"
  local geometry
  geometry=$(window_geometry "$window")
  [ "$geometry" = "0 0 $screen_width $screen_height" ] ||
    fail "$1: the saver window is at $geometry (x y width height), not the whole screen"
}

# paddles_shown: every paddle colour on at least $min_pixels pixels of the
# screen, retried for 15 s while the first frames come.
paddles_shown() {
  local counts="" colour n missing
  for _ in $(seq 30); do
    take_screenshot "$work/screen.ppm" || fail "no screenshot"
    counts=$(colour_counts "$work/screen.ppm")
    missing=""
    for colour in red green blue yellow; do
      n=$(awk -v c="$colour" '$1 == c {print $2}' <<<"$counts")
      [ "${n:-0}" -ge "$min_pixels" ] || missing="$missing $colour"
    done
    [ -z "$missing" ] && { echo "paddle colours on the screen (pixels):" $counts; return 0; }
    sleep 0.5
  done
  fail "full screen: too few pixels of$missing (at least $min_pixels each; counted:" $counts")"
}

start_saver first
paddles_shown

start_program second "$saver" /s
expect_exit second 0 5 "a second /s while the first runs"
screen_changing || fail "the first saver stopped drawing after the second /s"
expect_running first "after the second /s"
windows=$(xdotool search --onlyvisible --name '^Screen Saver$' 2>/dev/null | tr '\n' ' ')
[ "$windows" = "$window " ] || fail "after the second /s the saver windows are \"$windows\", not the first's alone ($window)"

press_keys "$window" a
expect_exit first 0 10 "full screen after a key press"
wait_for_window "Screen Saver" 0 >/dev/null && fail "the saver window is still there after the saver ended"

# pointer_at: the pointer's place, "X Y".
# xdotool also reads the window under the pointer, and dies of BadWindow when
# that window goes meanwhile (the saver ending on the move being read): ask again.
pointer_at() {
  local at=""
  for _ in 1 2 3 4 5; do
    at=$(xdotool getmouselocation 2>/dev/null | sed -E 's/^x:([0-9]+) y:([0-9]+).*/\1 \2/')
    [ -n "$at" ] && break
    sleep 0.1
  done
  echo "$at"
}

# jitter: twelve moves of one pixel there and back, apart in time so that they
# are not folded into fewer messages. They spend the first moves, which the
# saver ignores, and never stray 5 pixels from where the pointer was when the
# saver took it as its reference, at the start.
jitter() {
  for i in $(seq 12); do
    if [ $((i % 2)) -eq 1 ]; then xdotool mousemove_relative -- 1 0; else xdotool mousemove_relative -- -1 0; fi
    sleep 0.1
  done
}

# still_running RUN WHAT: half a second after input that must not end it,
# still drawing (the one check that can only wait a fixed time). Under Wine
# with no window manager a closing saver takes two seconds to go, with its
# last frame on the screen; frames stop at once.
still_running() {
  sleep 0.5
  screen_changing || fail "$2: the saver stopped drawing"
  expect_running "$1" "$2"
}

# The second run: movement. 4 pixels in all from the reference (2 right and 2
# down) keep it running; 5 (one more to the right) end it.
xdotool mousemove 512 384 && sleep 0.2
start_saver movement
read -r x0 y0 <<<"$(pointer_at)"
jitter
still_running movement "full screen after moves of one pixel there and back"
xdotool mousemove_relative -- 2 2
[ "$(pointer_at)" = "$((x0 + 2)) $((y0 + 2))" ] || fail "the pointer is at $(pointer_at), not 2 right and 2 down from $x0 $y0"
still_running movement "full screen after the pointer moved 4 pixels"
xdotool mousemove_relative -- 1 0
expect_exit movement 0 10 "full screen after the pointer moved 5 pixels"

# The third run: a click, after the jitter that spends the ignored moves.
start_saver click
jitter
still_running click "full screen after moves of one pixel there and back"
xdotool click 1
expect_exit click 0 10 "full screen after a mouse click"

echo "PASS: /s full screen with the four paddle colours; a second /s ends with 0; a key, a move of 5 pixels (not 4) and a click end it with 0"
