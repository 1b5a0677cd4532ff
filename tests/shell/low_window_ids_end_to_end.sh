#!/usr/bin/env bash
# low_window_ids_end_to_end.sh QUORVELLAN LAUNCHER HELPER PNG_PIXELS: previews
# in windows whose X11 ids are small, by the saver (/p <decimal id>) and by
# the XScreenSaver launcher (--window-id 0x..., and XSCREENSAVER_WINDOW with
# --root), each run a row of a table:
#   1. the root window (its id is below 0x1000 on Xvfb): the arena shows on
#      the screen, and SIGTERM ends the preview (by the signal);
#   2. on an Xvfb started with -maxclients 2048, which gives each client 2^18
#      ids, so that the windows of its first clients have ids below 0x100000
#      (checked): another client's window shows the arena, and the window's
#      end ends the preview with 0.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
launcher=$2
helper=$3
png_pixels=$4
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo import python3

begin_work low-window-ids-e2e
saver_environment
unset XSCREENSAVER_WINDOW

# start_preview HOW WINDOW: the preview in the X11 window WINDOW (0x...),
# started as HOW says (saver, launcher-id, launcher-root); sets preview_pid.
start_preview() {
  case $1 in
    saver) "$saver" /p "$(($2))" >"$work/preview.err" 2>&1 & ;;
    launcher-id) "$launcher" --window-id "$2" >"$work/preview.err" 2>&1 & ;;
    launcher-root) XSCREENSAVER_WINDOW=$2 "$launcher" --root >"$work/preview.err" 2>&1 & ;;
  esac
  preview_pid=$!
  others+=("$preview_pid")
}

# expect_arena PID CROP WHAT: the preview runs and its arena shows in CROP
# (WxH+X+Y of the screen).
expect_arena() {
  local found
  found=$(paddles_on_screen "$2")
  kill -0 "$1" 2>/dev/null || {
    wait "$1"
    fail "$3: the preview ended with status $? instead of drawing: $(cat "$work/preview.err")"
  }
  [ "$found" = "red green blue yellow" ] || fail "$3: the window shows the paddle colours '$found'"
}

# 1. The root window.
start_virtual_display 300 349 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
[ $((root)) -lt $((0x100000)) ] || fail "the root window's id $root is not a small one"
read -r width height <<<"$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')"
for how in saver launcher-id launcher-root; do
  what="$how in the root window $root"
  start_preview "$how" "$root"
  expect_arena "$preview_pid" "${width}x${height}+0+0" "$what"
  kill -TERM "$preview_pid"
  expect_end "$preview_pid" 10 143 "$what after SIGTERM (ended by it: 128 + 15)"
done
kill_own "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""

# 2. A client's window on a server of many clients.
start_virtual_display 300 349 "$work" 1024x768 -maxclients 2048
[ -n "$xvfb_pid" ] || fail "no virtual X server with -maxclients 2048 could be started"
client_ids=()
for how in saver launcher-id launcher-root; do
  start_parent_window "$helper" 50 50 400 300
  client_ids+=("$parent")
  what="$how in the client window $parent"
  [ $((parent)) -lt $((0x100000)) ] || fail "$what: the helper's window has no id below 0x100000"
  start_preview "$how" "$parent"
  expect_arena "$preview_pid" 400x300+50+50 "$what"
  kill_own "$helper_pid"
  expect_end "$preview_pid" 10 0 "$what after the window's end"
done

echo "PASS: previews by the saver and the launcher in the root window $root and in the client windows ${client_ids[*]}"
exit 0
