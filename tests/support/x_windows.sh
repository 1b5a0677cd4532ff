# x_windows.sh: sourced by end_to_end.sh. What the end-to-end scripts on a
# virtual X server look for there, each waited for with a deadline.
#   window_in_tree CAPTION [CLASS]  the X id of the first window in the tree
#                                   titled CAPTION (and of WM_CLASS instance CLASS
#                                   when given), once there is one (10 s); empty
#                                   when none came
#   start_parent_window HELPER [X Y W H]
#                                   the window of another client, made by
#                                   "x11_test_helper parent" (white, 400 x 300
#                                   asking for 50, 50 unless told; a window
#                                   manager may place it where it likes), up: sets
#                                   helper_pid, adds it to $others, and parent
#                                   (its id, 0x...)
#   start_panel HELPER              a desktop panel along the bottom edge, made by
#                                   "x11_test_helper panel" (a dock 24 pixels high
#                                   in 254, 1, 253), up and shown there: sets
#                                   panel_pid, panel_strip (its geometry, WxH+X+Y),
#                                   adds it to $others
#   panel_showing                   how many pixels of the panel's strip on the
#                                   screen have its colour now; needs $png_pixels
#   paddles_on_screen [CROP]        the paddle colours a screenshot shows (of the
#                                   geometry CROP, WxH+X+Y, when given), retried
#                                   for 15 s while frames come; needs $png_pixels
#                                   (tests/tools/png_pixels.py). The last
#                                   screenshot stays in $work/shot.png.
#   expect_geometry ID "X Y WxH" WHAT
#                                   the X window ID has that place and size on
#                                   the screen (window_geometry), within 5 s (a
#                                   window manager may still be placing it), or
#                                   fail "WHAT is at ..."

# By the tree, not xdotool's name search: with GTK's locale in the process, SDL
# writes the title in a text encoding that xdotool does not decode.
window_in_tree() {
  local name="\"$1\":" id=""
  [ $# -gt 1 ] && name="$name (\"$2\""
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree | awk -v name="$name" 'index($0, name) { print $1; exit }')
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

parents_made=0
start_parent_window() {
  local helper=$1 log=$work/parent-$((++parents_made)).log
  shift
  "$helper" parent "$@" >"$log" 2>&1 &
  helper_pid=$!
  others+=("$helper_pid")
  for _ in $(seq 100); do
    grep -Eq '^0x[0-9a-f]+$' "$log" && break
    sleep 0.1
  done
  parent=$(grep -E '^0x[0-9a-f]+$' "$log" | head -n 1)
  [ -n "$parent" ] || fail "the helper made no parent window${*:+ at $*}"
}

start_panel() {
  "$1" panel >"$work/panel.log" 2>&1 &
  panel_pid=$!
  others+=("$panel_pid")
  local panel="" width height
  for _ in $(seq 100); do
    panel=$(grep -E '^0x[0-9a-f]+$' "$work/panel.log")
    [ -n "$panel" ] && break
    sleep 0.1
  done
  [ -n "$panel" ] || fail "the helper made no panel"
  read -r width height <<<"$(xwininfo -root | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')"
  expect_geometry "$panel" "0 $((height - 24)) ${width}x24" "the panel"
  panel_strip="${width}x24+0+$((height - 24))"
  # Shown, so that a check of it covered means something.
  local shown=0
  for _ in $(seq 50); do
    shown=$(panel_showing)
    [ "$shown" -eq $((width * 24)) ] && return 0
    sleep 0.1
  done
  fail "the panel shows $shown of its $((width * 24)) pixels"
}

panel_showing() {
  import -window root -crop "$panel_strip" +repage "PNG24:$work/panel.png" 2>/dev/null
  python3 - "$png_pixels" "$work/panel.png" <<'PY'
import os, sys
sys.path.insert(0, os.path.dirname(sys.argv[1]))
from png_pixels import read_png
_, _, rows = read_png(sys.argv[2])
print(sum(1 for row in rows for i in range(0, len(row), 3) if row[i:i + 3] == b"\xfe\x01\xfd"))
PY
}

paddles_on_screen() {
  local found=""
  for _ in $(seq 30); do
    if [ $# -eq 1 ]; then
      import -window root -crop "$1" +repage "PNG24:$work/shot.png" 2>/dev/null
    else
      import -window root "PNG24:$work/shot.png" 2>/dev/null
    fi
    found=$(python3 "$png_pixels" paddles "$work/shot.png")
    [ "$found" = "red green blue yellow" ] && break
    sleep 0.5
  done
  echo "$found"
}

expect_geometry() {
  local got=""
  for _ in $(seq 50); do
    got=$(window_geometry "$1")
    [ "$got" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$3 is at $got, not at $2"
}
