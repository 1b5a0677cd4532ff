#!/usr/bin/env bash
# two_monitors_end_to_end.sh QUORVELLAN HELPER PNG_PIXELS [WM [SERVER]]: the
# saver program on a desktop of two 1920 x 1080 monitors side by side, bare or
# under the window manager WM (none, openbox or xfwm4), as a person with two
# monitors meets it. SERVER (two_monitors.sh): xephyr, Xephyr +xinerama inside
# an Xvfb, the primary monitor on the left; or xorg, Xorg's dummy driver with
# two RandR outputs, the primary on the right.
#   1. a preview in a window on each monitor: both show the arena, and the
#      one on the other monitor costs no more than 1.2 times the primary's CPU
#      (each pinned to a core of its own, measured over the same seconds);
#   2. /s over a white desktop window on each monitor: the arena on the
#      primary monitor, and no pixel of either desktop window visible;
#   3. with the pointer on the other monitor, a key, a click and a move of 5
#      pixels each end /s (0); moves of one pixel there and back do not.
# Exit 77 (skipped) when Xvfb, xdotool or the server is missing, or Xorg's
# server cannot be started by this user.
set -u

saver=$1
helper=$2
png_pixels=$3
wm=${4:-none}
server=${5:-xephyr}
. "$(dirname "$0")/../support/end_to_end.sh"
. "$(dirname "$0")/../support/two_monitors.sh"
require_tools Xvfb xdotool xwininfo xdpyinfo import convert python3 taskset
case $server in
  xephyr) command -v Xephyr >/dev/null 2>&1 || { echo "SKIP: Xephyr is not installed"; exit 77; } ;;
  xorg) command -v Xorg >/dev/null 2>&1 && command -v xrandr >/dev/null 2>&1 ||
    { echo "SKIP: Xorg or xrandr is not installed"; exit 77; } ;;
esac

begin_work quorvellan-two-monitors

start_two_monitors 700 749 "$work" "$server"
case $? in
  0) ;;
  2) echo "SKIP: only root may start Xorg with a configuration of the test's own"; exit 77 ;;
  *) fail "no two-monitor desktop ($server) could be started" ;;
esac

start_window_manager "$wm"
saver_environment

# desktop_window X Y W H: a white window of another client there (sets
# parent, see start_parent_window). The pointer goes there first: a window
# manager may put a new window on the monitor under the pointer whatever
# place it asks for (xfwm4 does).
desktop_window() {
  xdotool mousemove "$1" "$2"
  start_parent_window "$helper" "$@"
}

# cpu_ticks PID: user and system time so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Two cores this shell may run on (the same one twice on a machine of one).
read -r core_a core_b <<<"$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(c[0], c[-1])')"

# 1. A preview on each monitor.
test_previews() {
  # Where the parents are: a window manager may place them a little apart
  # from where they ask to be.
  local x y size
  desktop_window $((primary_x + 100)) 100 640 400
  local first=$parent
  read -r x y size <<<"$(window_geometry "$first")"
  local first_crop=$size+$x+$y
  [ "$x" -ge "$primary_x" ] && [ "$x" -lt $((primary_x + 1920)) ] ||
    fail "the parent window meant for the primary monitor is at $x, $y"
  desktop_window $((other_x + 100)) 100 640 400
  local second=$parent
  read -r x y size <<<"$(window_geometry "$second")"
  local second_crop=$size+$x+$y
  [ "$x" -ge "$other_x" ] && [ "$x" -lt $((other_x + 1920)) ] ||
    fail "the parent window meant for the other monitor is at $x, $y"
  taskset -c "$core_a" "$saver" /p "$((first))" >"$work/preview-primary.log" 2>&1 &
  local first_pid=$!
  taskset -c "$core_b" "$saver" /p "$((second))" >"$work/preview-other.log" 2>&1 &
  local second_pid=$!
  others+=("$first_pid" "$second_pid")
  local found
  found=$(paddles_on_screen "$first_crop")
  [ "$found" = "red green blue yellow" ] || fail "preview on the primary monitor: it shows the paddle colours '$found'"
  found=$(paddles_on_screen "$second_crop")
  [ "$found" = "red green blue yellow" ] || fail "preview on the other monitor: it shows the paddle colours '$found'"

  # The same seconds for both. A measurement can catch a busy moment of one
  # core; the fault this guards against cost 7 to 14 times as much, so a
  # second or third look is allowed before it counts.
  local try a0 b0 a1 b1 spent_first spent_second
  for try in 1 2 3; do
    a0=$(cpu_ticks "$first_pid") b0=$(cpu_ticks "$second_pid")
    sleep 6
    a1=$(cpu_ticks "$first_pid") b1=$(cpu_ticks "$second_pid")
    spent_first=$((a1 - a0)) spent_second=$((b1 - b0))
    echo "preview CPU over 6 s, try $try: primary monitor $spent_first ticks, the other $spent_second"
    [ "$spent_first" -gt 0 ] || fail "the preview on the primary monitor used no CPU: it draws nothing"
    [ $((spent_second * 10)) -le $((spent_first * 12)) ] && break
  done
  [ $((spent_second * 10)) -le $((spent_first * 12)) ] ||
    fail "the preview on the other monitor costs $spent_second ticks where the primary's costs $spent_first: more than 1.2 times"
  kill "$first_pid" "$second_pid"
  expect_end "$first_pid" 10 143 "the preview on the primary monitor after SIGTERM (ended by it: 128 + 15)"
  expect_end "$second_pid" 10 143 "the preview on the other monitor after SIGTERM (ended by it)"
}

# start_saver: /s, up with the arena on the primary monitor; sets saver_pid.
start_saver() {
  "$saver" /s >"$work/saver.log" 2>&1 &
  saver_pid=$!
  others+=("$saver_pid")
  local found
  found=$(paddles_on_screen "1920x1080+$primary_x+0")
  [ "$found" = "red green blue yellow" ] || fail "full screen: the primary monitor shows the paddle colours '$found'"
}

# white_pixels: how many pixels of the whole desktop are pure white.
white_pixels() {
  import -window root "PNG24:$work/desktop.png" 2>/dev/null
  convert "$work/desktop.png" -fill black +opaque white -fill white -opaque white -format '%[fx:int(mean * w * h + 0.5)]' info:
}

# 2. /s hides both monitors.
test_full_screen_hides_every_monitor() {
  desktop_window $((primary_x + 300)) 300 400 300
  desktop_window $((other_x + 300)) 300 400 300
  [ "$(white_pixels)" -gt 0 ] || fail "the desktop windows are not on the screen to begin with"
  start_saver
  local screen geometry
  screen=$(xwininfo -root -tree | awk '/"Screen Saver":/ {print $1; exit}')
  geometry=$(xwininfo -id "$screen" | awk '/Width:/ {w = $2} /Height:/ {h = $2} /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print w "x" h "+" x "+" y}')
  [ "$geometry" = "1920x1080+$primary_x+0" ] || fail "full screen: the saver window is $geometry, not the primary monitor"
  local white
  white=$(white_pixels)
  [ "$white" -eq 0 ] || { cp "$work/desktop.png" "$work/shown.png"; fail "full screen: $white pixels of the desktop windows are still visible"; }
  xdotool key a
  expect_end "$saver_pid" 10 0 "full screen after a key"
}

# 3. Input on the other monitor ends the saver by the usual rules.
test_input_on_the_other_monitor() {
  local ending
  for ending in key click move; do
    xdotool mousemove $((other_x + 960)) 540
    start_saver
    jitter
    sleep 1
    kill -0 "$saver_pid" 2>/dev/null || fail "$ending: moves of one pixel on the other monitor ended the saver"
    case $ending in
      key) xdotool key a ;;
      click) xdotool click 1 ;;
      move) xdotool mousemove_relative -- 5 0 ;;
    esac
    expect_end "$saver_pid" 10 0 "full screen after a $ending on the other monitor"
  done
}

test_previews
test_full_screen_hides_every_monitor
test_input_on_the_other_monitor

echo "PASS: two monitors ($server, $wm): a preview on each at the same cost, /s hiding both, a key, a click and a move on the other ending it"
exit 0
