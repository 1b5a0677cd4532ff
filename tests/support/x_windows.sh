# x_windows.sh: sourced by end_to_end.sh. What the end-to-end scripts on a
# virtual X server look for there, each waited for with a deadline.
#   window_in_tree CAPTION [CLASS]  the X id of the first window in the tree
#                                   titled CAPTION (and of WM_CLASS instance CLASS
#                                   when given), once there is one (10 s); empty
#                                   when none came
#   start_parent_window HELPER      the window of another client, made by
#                                   "x11_test_helper parent" (white, 400 x 300 at
#                                   50, 50), up: sets helper_pid, adds it to
#                                   $others, and parent (its id, 0x...)
#   paddles_on_screen [CROP]        the paddle colours a screenshot shows (of the
#                                   geometry CROP, WxH+X+Y, when given), retried
#                                   for 15 s while frames come; needs $png_pixels
#                                   (tests/tools/png_pixels.py). The last
#                                   screenshot stays in $work/shot.png.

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

start_parent_window() {
  "$1" parent >"$work/parent.log" 2>&1 &
  helper_pid=$!
  others+=("$helper_pid")
  for _ in $(seq 100); do
    grep -Eq '^0x[0-9a-f]+$' "$work/parent.log" && break
    sleep 0.1
  done
  parent=$(head -n 1 "$work/parent.log")
  [ -n "$parent" ] || fail "the helper made no parent window"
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
