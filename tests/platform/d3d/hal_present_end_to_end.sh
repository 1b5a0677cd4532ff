#!/usr/bin/env bash
# hal_present_end_to_end.sh PROBE HELPER: the hardware device's presents on
# the SDL host, on a 1920x1080 virtual X server of its own, with llvmpipe let
# in (QUORVELLAN_SOFTWARE_GL=1). hal_present_probe draws frames whose
# top-left quarter is green on blue (the first checked one on red):
#   1. full screen in the desktop's mode: Flip goes through the swap, the
#      screen shows the frame 1:1 the right way up, and the front's memory
#      reads as each frame shown; X errors on OpenGL's connection (a window
#      nobody holds) do not end it;
#   2. full screen in 640x480: the swap shows it scaled with its aspect kept,
#      black bars left and right;
#   3. a child inside another client's window: its Blts stay on the
#      read-back path (no swap), and the window shows the frame;
#   4. the window destroyed under its chain: the next Flip takes the
#      read-back path, and a second window, chain and device swap again;
#      no X error ends the probe;
#   5. without QUORVELLAN_GL_SWAP=1, llvmpipe (a software renderer) keeps
#      to the read-back path, and the screen still shows the frame.
# Cases 1 to 4 ask for the swap (QUORVELLAN_GL_SWAP=1), which llvmpipe
# would not have by default.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

probe=$1
helper=$2
. "$(dirname "$0")/../../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo import convert

export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../host" && pwd)/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QUORVELLAN_SOFTWARE_GL=1 QUORVELLAN_GL_SWAP=1
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

begin_work hal-present-e2e
start_virtual_display 530 559 "$work" 1920x1080
[ -n "$xvfb_pid" ] || fail "no 1920 x 1080 virtual X server could be started"

corner=32,192,64  # kCornerColour
back=32,64,192    # kBack

# wait_for LOG PATTERN: until a line of LOG matches the extended regex (20 s).
wait_for() {
  for _ in $(seq 200); do
    grep -Eq -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$(basename "$1") never had a line matching: $2"
}

# expect_pixels WHAT X,Y=R,G,B...: the screen has those colours there; a
# few screenshots, while frames come.
expect_pixels() {
  local what=$1 got="" want="" point
  shift
  for point in "$@"; do want+="${point#*=} "; done
  for _ in $(seq 20); do
    import -window root "$work/shot.png" 2>/dev/null || fail "$what: no screenshot"
    got=""
    for point in "$@"; do
      local x=${point%%,*} rest=${point#*,}
      local y=${rest%%=*}
      got+=$(convert "$work/shot.png" -format \
        "%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)] " info:)
    done
    [ "$got" = "$want" ] && return 0
    sleep 0.3
  done
  fail "$what: the screen has '$got' at $*"
}

# swaps_in LOG: the count of the last "swaps N" line.
swaps_in() { awk '/^swaps / {n = $2} END {print n + 0}' "$1"; }

# run_probe NAME ARGUMENT...: the probe in the background, until "ready"; sets probe_pid.
run_probe() {
  local name=$1
  shift
  "$probe" "$@" >"$work/$name.log" 2>"$work/$name.err" &
  probe_pid=$!
  others+=("$probe_pid")
  wait_for "$work/$name.log" '^(ready|failed)'
  grep -q '^failed' "$work/$name.log" && fail "$name: $(grep '^failed' "$work/$name.log")"
}

# stop_probe NAME: SIGTERM ends it with 0, and nothing went to stderr (an
# X error, a sanitizer's report) but the line for a window EGL refused.
stop_probe() {
  kill_own "$probe_pid"
  expect_end "$probe_pid" 10 0 "$1: the probe"
  grep -v '^gl: cannot draw on window 0x1ffffff0 ' "$work/$1.err" >"$work/$1.other" &&
    fail "$1: the probe wrote on stderr: $(head -c 2000 "$work/$1.other")"
  return 0
}

# 1. Full screen in the desktop's mode.
run_probe full --fullscreen
[ "$(grep '^front' "$work/full.log")" = $'front 0x20c040 0xc02020\nfront 0x20c040 0x2040c0' ] ||
  fail "full screen: the front's memory after each Flip read $(grep '^front' "$work/full.log" | tr '\n' ' ')"
grep -qx 'offered 1' "$work/full.log" || fail "full screen: the host did not offer its own window"
grep -qx 'no such window shown 0' "$work/full.log" || fail "full screen: a window nobody holds: $(grep '^no such' "$work/full.log")"
swaps=$(swaps_in "$work/full.log")
[ "$swaps" -ge 7 ] || fail "full screen: $swaps of the 7 Flips went through the swap"
expect_pixels "full screen" 4,4=$corner 958,538=$corner 962,542=$back 1915,1075=$back 1915,4=$back 4,1075=$back
stop_probe full

# 2. Full screen in 640x480: 1440x1080 in the middle, 240 black columns each side.
run_probe mode640 --fullscreen --mode640
[ "$(swaps_in "$work/mode640.log")" -ge 7 ] || fail "640x480: the Flips did not go through the swap"
grep -qx 'front 0x20c040 0x2040c0' "$work/mode640.log" || fail "640x480: the front's memory read $(grep '^front' "$work/mode640.log")"
expect_pixels "640x480" 100,540=0,0,0 1820,540=0,0,0 250,10=$corner 1670,1070=$back
stop_probe mode640

# 3. The preview in another client's window at (100, 100): read back and Blt.
start_parent_window "$helper" 100 100 640 480
run_probe child --child "$((parent))"
[ "$(swaps_in "$work/child.log")" -eq 0 ] || fail "the child of a foreign window went through the swap"
grep -qx 'offered 0' "$work/child.log" || fail "the host offers the child of a foreign window for a swap"
[ "$(grep '^shown' "$work/child.log")" = $'shown 0x20c040 0xc02020\nshown 0x20c040 0x2040c0' ] ||
  fail "the child: the primary's memory after each Blt read $(grep '^shown' "$work/child.log" | tr '\n' ' ')"
read -r px py < <(xwininfo -id "$parent" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
expect_pixels "the child" "$((px + 14)),$((py + 14))=$corner" "$((px + 325)),$((py + 245))=$back"
stop_probe child
kill_own "$helper_pid"
wait "$helper_pid" 2>/dev/null

# 4. The window goes under its chain; then a second one.
run_probe remake --remake
grep -qx 'flip after destroy hr=0x00000000 swaps 0' "$work/remake.log" ||
  fail "remake: the Flip after the window went: $(grep '^flip after' "$work/remake.log")"
grep -qx 'remade swaps 5' "$work/remake.log" || fail "remake: the second window: $(grep '^remade' "$work/remake.log")"
expect_pixels "remake" 4,4=$corner 1915,1075=$back
stop_probe remake

# 5. llvmpipe's default.
unset QUORVELLAN_GL_SWAP
run_probe default --fullscreen
[ "$(swaps_in "$work/default.log")" -eq 0 ] || fail "without QUORVELLAN_GL_SWAP llvmpipe's Flips went through the swap"
[ "$(grep '^front' "$work/default.log")" = $'front 0x20c040 0xc02020\nfront 0x20c040 0x2040c0' ] ||
  fail "read back: the front's memory after each Flip read $(grep '^front' "$work/default.log" | tr '\n' ' ')"
expect_pixels "read back" 4,4=$corner 958,538=$corner 962,542=$back 1915,1075=$back
stop_probe default

echo "PASS: Flip swaps on our full-screen window (1:1 and scaled) with the front's memory the frame shown, a foreign window's child is read back, and a window gone under its chain falls back; llvmpipe reads back by default"
exit 0
