#!/usr/bin/env bash
# sdl_host_end_to_end.sh PROBE HELPER PNG_PIXELS [WM]: the SDL host on a
# virtual X server of its own, bare or under the window manager WM (none, the
# default; openbox; xfwm4), beside a desktop panel along the bottom edge. Drives window_system_probe with real input (xdotool), reads the
# screen back (import), and checks the messages the probe printed:
#   0. no display at all: one line on stderr;
#   1. a top-level window: focus, keys (Alt too), buttons, wheel, its pixels,
#      under a window manager dragged by its title bar, FindWindowA from a
#      second process, and the close box;
#   2. the full-screen pop-up in the 640x480x16 mode, shown scaled over the
#      whole screen, the panel too, and SIGTERM ending a loop that sleeps with
#      no timer (the host's WakeUp);
#   3. a child inside another client's X window, which ends with its parent.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

probe=$1
helper=$2
png_pixels=$3
wm=${4:-none}
. "$(dirname "$0")/../../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo import convert python3

# Under the sanitizers: system libraries' own leaks are not the probe's.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

begin_work sdl-e2e

# No display: InstallSdlHost says why in one line, and creating the window
# then fails instead of making one nobody can see.
DISPLAY=":9999" "$probe" >"$work/nodisplay.log" 2>"$work/nodisplay.err"
status=$?
[ "$status" -eq 3 ] || fail "without a display the probe ended with status $status, not 3"
[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ] && grep -q '^quorvellan: cannot open the display: ' "$work/nodisplay.err" ||
  fail "without a display stderr was: $(cat "$work/nodisplay.err")"
grep -qx "CreateWindowExA failed" "$work/nodisplay.log" || fail "without a display the window was not refused"

# A display number nobody holds.
start_virtual_display 90 140 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
start_window_manager "$wm"
start_panel "$helper"

# wait_for LOG PATTERN: until a line of LOG matches the extended regex (10 s).
wait_for() {
  for _ in $(seq 100); do
    grep -Eq -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$(basename "$1") never had a line matching: $2"
}

# window_of CAPTION: the X window id (decimal) of the window with that name.
window_of() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window named $1"
  echo "$id"
}

# origin_of XID: "x y" of its top-left corner on the screen.
origin_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'
}

size_of() {
  xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

# pixel_at X Y: "r,g,b" of the screen there.
pixel_at() {
  import -window root "$work/shot.png" || fail "no screenshot"
  convert "$work/shot.png" -format \
    "%[fx:int(255*p{$1,$2}.r+0.5)],%[fx:int(255*p{$1,$2}.g+0.5)],%[fx:int(255*p{$1,$2}.b+0.5)]" info:
}

# expect_pixel X Y R,G,B WHAT: retried for 5 s, since a frame may still be on its way.
expect_pixel() {
  local got=""
  for _ in $(seq 10); do
    got=$(pixel_at "$1" "$2")
    [ "$got" = "$3" ] && return 0
    sleep 0.5
  done
  fail "$4: pixel ($1, $2) is $got, expected $3"
}

# wait_exit PID WHAT: the process ends within 10 s with status 0.
wait_exit() { expect_end "$1" 10 0 "$2: the probe"; }

# 1. A top-level window.
caption="quorvellan-probe-$$"
"$probe" --caption "$caption" --colour 0x20C060 >"$work/window.log" 2>&1 &
probe_pid=$!
others+=("$probe_pid")
wait_for "$work/window.log" '^ready$'
wid=$(window_of "$caption")
read -r wx wy <<<"$(origin_of "$wid")"
# The requested rectangle is the client area, also under a window manager,
# whose frame lies outside it.
[ "$wx $wy" = "100 100" ] || fail "the window's client area is at ($wx, $wy), not at (100, 100) where it was made"
[ "$(size_of "$wid")" = "320x240" ] || fail "the window is $(size_of "$wid"), not 320x240"
expect_pixel $((wx + 50)) $((wy + 50)) "32,192,96" "window fill"
expect_pixel $((wx + 319)) $((wy + 239)) "32,192,96" "window fill, last pixel"

# A window manager gives a new window the focus; with none, the focus is
# where the pointer is (PointerRoot), and is set here as a manager would.
[ "$wm" = none ] && xdotool windowfocus --sync "$wid"
wait_for "$work/window.log" '^WM_ACTIVATEAPP active=1$'
wait_for "$work/window.log" '^WM_SETFOCUS$'
xdotool key a
wait_for "$work/window.log" '^WM_KEYDOWN vk=0x41 repeat=0 alt=0$'
wait_for "$work/window.log" '^WM_CHAR ch=0x61$'
wait_for "$work/window.log" '^WM_KEYUP vk=0x41 repeat=0 alt=0$'
xdotool key alt+x
wait_for "$work/window.log" '^WM_SYSKEYDOWN vk=0x12 repeat=0 alt=1$'
wait_for "$work/window.log" '^WM_SYSKEYDOWN vk=0x58 repeat=0 alt=1$'
xdotool mousemove --window "$wid" 20 30
wait_for "$work/window.log" '^WM_MOUSEMOVE x=20 y=30 keys=0x0$'
xdotool click 1
wait_for "$work/window.log" '^WM_LBUTTONDOWN x=20 y=30 keys=0x1$'
wait_for "$work/window.log" '^WM_LBUTTONUP x=20 y=30 keys=0x0$'
xdotool click 3
wait_for "$work/window.log" '^WM_RBUTTONDOWN x=20 y=30 keys=0x2$'
wait_for "$work/window.log" '^WM_RBUTTONUP x=20 y=30 keys=0x0$'
xdotool click 2
wait_for "$work/window.log" '^WM_MBUTTONDOWN x=20 y=30 keys=0x10$'
wait_for "$work/window.log" '^WM_MBUTTONUP x=20 y=30 keys=0x0$'
# The wheel's point is on the screen, and the window system must take it back
# to the client point the pointer is at (20, 30).
xdotool click 4
wait_for "$work/window.log" "^WM_MOUSEWHEEL delta=120 x=$((wx + 20)) y=$((wy + 30)) client=20,30\$"
xdotool click 5
wait_for "$work/window.log" "^WM_MOUSEWHEEL delta=-120 x=$((wx + 20)) y=$((wy + 30)) client=20,30\$"

# Under a window manager the user drags the window by its title bar, 60 to
# the right and 40 down: the window system follows (WM_MOVE), the fill is
# drawn where the window is now, and the wheel still comes to the client
# point under the pointer.
if [ "$wm" != none ]; then
  read -r _ fy _ <<<"$(window_geometry "$(window_frame "$wid")")"
  xdotool mousemove $((wx + 100)) $(((fy + wy) / 2)) mousedown 1
  for _ in 1 2 3 4; do
    xdotool mousemove_relative -- 15 10
    sleep 0.05
  done
  xdotool mouseup 1
  wait_for "$work/window.log" "^WM_MOVE x=$((wx + 60)) y=$((wy + 40))\$"
  wx=$((wx + 60)) wy=$((wy + 40))
  [ "$(origin_of "$wid")" = "$wx $wy" ] || fail "after the drag the window is at $(origin_of "$wid"), not at $wx $wy"
  expect_pixel $((wx + 50)) $((wy + 50)) "32,192,96" "window fill after the drag"
  expect_pixel $((wx + 319)) $((wy + 239)) "32,192,96" "window fill after the drag, last pixel"
  xdotool mousemove --window "$wid" 20 30 click 4
  wait_for "$work/window.log" "^WM_MOUSEWHEEL delta=120 x=$((wx + 20)) y=$((wy + 30)) client=20,30\$"
fi

# FindWindowA from another process finds this window, by class and caption only.
found=$("$probe" --find QuorvellanProbe "$caption") || fail "the finding probe failed"
[ "$found" = "$(printf 'found 0x%x' "$wid")" ] || fail "FindWindowA gave '$found' for window $(printf '0x%x' "$wid")"
found=$("$probe" --find QuorvellanProbe "no such caption") || fail "the finding probe failed"
[ "$found" = "found 0x0" ] || fail "FindWindowA of a caption nobody has gave '$found'"

"$helper" close "$wid" || fail "cannot send the close request"
wait_for "$work/window.log" '^WM_SYSCOMMAND cmd=0xf060$'
wait_for "$work/window.log" '^WM_CLOSE$'
wait_for "$work/window.log" '^WM_DESTROY$'
wait_exit "$probe_pid" "close box"
grep -q '^quit$' "$work/window.log" || fail "the probe's loop did not end with WM_QUIT"

# 2. The full-screen pop-up, 640x480x16 shown on the 1024x768 desktop. The
# colour is exact in R5G6B5 (31, 32, 8), and the host widens each channel by
# repeating its top bits (the converter's rule): 255, 130, 66 on the screen.
caption="quorvellan-full-$$"
"$probe" --caption "$caption" --fullscreen --mode640 --idle --colour 0xFF8242 >"$work/fullscreen.log" 2>&1 &
probe_pid=$!
others+=("$probe_pid")
wait_for "$work/fullscreen.log" '^ready$'
wid=$(window_of "$caption")
# The window and what holds it on the root (a manager's frame, which must
# have no border or title here) both cover the screen, once the manager has
# made it full screen (_NET_WM_STATE_FULLSCREEN).
expect_geometry "$wid" "0 0 1024x768" "the full-screen window"
expect_geometry "$(window_frame "$wid")" "0 0 1024x768" "the full-screen window's frame"
expect_pixel 0 0 "255,130,66" "scaled frame, top left"
expect_pixel 512 384 "255,130,66" "scaled frame, centre"
expect_pixel 1023 767 "255,130,66" "scaled frame, bottom right"
shown=$(panel_showing)
[ "$shown" -eq 0 ] || fail "$shown pixels of the panel show beside the full-screen window"
kill -TERM "$probe_pid"
wait_for "$work/fullscreen.log" '^WM_CLOSE$'
wait_for "$work/fullscreen.log" '^WM_DESTROY$'
wait_exit "$probe_pid" "SIGTERM"

# 3. A child inside another client's window, ended by its parent's end.
start_parent_window "$helper"
"$probe" --child "$parent" --colour 0xC04020 >"$work/child.log" 2>&1 &
probe_pid=$!
others+=("$probe_pid")
wait_for "$work/child.log" '^ready$'
read -r px py <<<"$(origin_of "$parent")"
expect_pixel $((px + 10 + 80)) $((py + 10 + 60)) "192,64,32" "child fill"
expect_pixel $((px + 10)) $((py + 10)) "192,64,32" "child fill, first pixel"
expect_pixel $((px + 300)) $((py + 250)) "255,255,255" "the parent around the child"
kill "$helper_pid"
wait_for "$work/child.log" '^WM_DESTROY$'
wait_exit "$probe_pid" "parent gone"

echo "PASS"
