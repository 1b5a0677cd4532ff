#!/usr/bin/env bash
# quorvellan_end_to_end.sh QUORVELLAN HELPER PNG_PIXELS: the saver program on a
# virtual X server of its own, started the way the system starts a screen
# saver, driven with real input (xdotool) and read back from the screen
# (import) and from the option store:
#   1. /s: the arena full screen, all four paddle colours on it; a second /s
#      while it runs ends at once with 0; a key press ends the first with 0;
#   2. /c: the configuration dialog; a ball count of 123 and "Panning view",
#      then Return: exit 1, and the store holds the 20-byte record; Escape:
#      exit 2 and nothing stored;
#   3. /p <id>: the preview inside another client's window, ended (exit 0) by
#      that window's end;
#   4. command lines that run nothing: exit 255 (-1).
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
helper=$2
png_pixels=$3
for tool in Xvfb xdotool xwininfo import python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    case $tool in
      Xvfb | xdotool) echo "SKIP: $tool is not installed"; exit 77 ;;
      *) echo "FAIL: $tool is not installed"; exit 1 ;;
    esac
  fi
done

work=$(mktemp -d /tmp/quorvellan-e2e.XXXXXX)
xvfb_pid=""
others=()
cleanup() {
  for pid in "${others[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do
    [ -e "$log" ] || continue
    echo "--- $(basename "$log")"
    tail -n 40 "$log"
  done
  exit 1
}

. "$(dirname "$0")/../support/virtual_display.sh"
start_virtual_display 200 249 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export NO_AT_BRIDGE=1 GTK_THEME=Adwaita
# The option store of a user of our own.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"
store=$XDG_CONFIG_HOME/quorvellan/user.reg
# Under the sanitizers: the caches fontconfig and libdbus keep for the life of
# the process are not the saver's leaks (the GTK dialog host's list).
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/../platform/host/dialog/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# top_window_of CAPTION: the X id of our top-level window with that caption.
# By the tree, not xdotool's name search: with GTK's locale in the process, SDL
# writes the title in a text encoding that xdotool does not decode.
top_window_of() {
  local id=""
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree | awk -v name="\"$1\":" 'index($0, name) { print $1; exit }')
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

# wait_exit PID STATUS WHAT: the process ends within 10 s with that status.
wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "$3: quorvellan is still running"
  wait "$1"
  local status=$?
  [ "$status" -eq "$2" ] || fail "$3: quorvellan ended with status $status, not $2"
}

# paddles_on_screen [CROP]: the paddle colours a screenshot shows (of the
# geometry CROP, WxH+X+Y, when given), retried for 15 s while frames come.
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

# 1. Full screen.
"$saver" /s >"$work/saver.log" 2>&1 &
saver_pid=$!
others+=("$saver_pid")
found=$(paddles_on_screen)
[ "$found" = "red green blue yellow" ] || fail "full screen: the screen shows the paddle colours '$found'"
screen=$(top_window_of "Screen Saver")
[ -n "$screen" ] || fail "full screen: no saver window"
geometry=$(xwininfo -id "$screen" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[ "$geometry" = "1024x768" ] || fail "full screen: the window is $geometry, not the whole screen"

"$saver" /s >"$work/second.log" 2>&1 &
second_pid=$!
others+=("$second_pid")
wait_exit "$second_pid" 0 "a second full-screen start"
kill -0 "$saver_pid" 2>/dev/null || fail "the second start ended the first saver"

xdotool windowfocus --sync "$screen" 2>/dev/null || true
xdotool key a
wait_exit "$saver_pid" 0 "full screen after a key press"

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
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  read -r dialog_width dialog_height <<<"$(xwininfo -id "$dialog" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')"
}
# at_units X Y: the dialog's pixel for the template point (X, Y) in dialog
# units; the template is 306 x 202 units.
at_units() {
  echo "$(($1 * dialog_width / 306)) $(($2 * dialog_height / 202))"
}

start_dialog /c
read -r x y <<<"$(at_units 123 23)"  # the ball-count field (101, 17, 44 x 12)
xdotool mousemove --window "$dialog" "$x" "$y" click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "123"
read -r x y <<<"$(at_units 31 99)"   # "Panning view" (28, 92, 92 x 14), at its indicator
xdotool mousemove --window "$dialog" "$x" "$y" click 1
sleep 0.2
read -r x y <<<"$(at_units 123 23)"
xdotool mousemove --window "$dialog" "$x" "$y" click 1
sleep 0.2
xdotool key Return
wait_exit "$dialog_pid" 1 "the dialog after Return"
[ -f "$store" ] || fail "OK stored nothing: no $store"
# The value as hex bytes, its continuation lines joined.
stored=$(tr -d '\r' <"$store" | sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' | awk -F'=hex:' '$1 == "\"Options\"" {print $2}')
# desktop mode, hardware, reserved 1.0f, 123 balls, panning view
expected="00,00,00,00,01,00,00,00,00,00,80,3f,7b,00,00,00,00,00,00,00"
[ "$stored" = "$expected" ] || fail "the store holds Options=hex:$stored, not $expected"

rm -rf "$XDG_CONFIG_HOME/quorvellan"
start_dialog "-c:0"
xdotool key Escape
wait_exit "$dialog_pid" 2 "the dialog after Escape"
[ -e "$store" ] && fail "Cancel stored something: $(cat "$store")"

# 3. The preview inside another client's window (white, 400 x 300 at 50, 50).
"$helper" parent >"$work/parent.log" 2>&1 &
helper_pid=$!
others+=("$helper_pid")
for _ in $(seq 100); do
  grep -Eq '^0x[0-9a-f]+$' "$work/parent.log" && break
  sleep 0.1
done
parent=$(head -n 1 "$work/parent.log")
[ -n "$parent" ] || fail "the helper made no parent window"
"$saver" /p "$((parent))" >"$work/preview.log" 2>&1 &
preview_pid=$!
others+=("$preview_pid")
found=$(paddles_on_screen 400x300+50+50)
[ "$found" = "red green blue yellow" ] || fail "preview: the parent window shows the paddle colours '$found'"
kill -0 "$preview_pid" 2>/dev/null || fail "the preview ended by itself"
kill "$helper_pid"
wait_exit "$preview_pid" 0 "the preview after its parent's end"

# 4. Nothing to run.
for arguments in "/x" "/p" "/p 0" "/p:$((parent))" "/a"; do
  # shellcheck disable=SC2086 # the words are the command line
  "$saver" $arguments >"$work/refused.log" 2>&1
  status=$?
  [ "$status" -eq 255 ] || fail "quorvellan $arguments ended with status $status, not 255"
done

echo "PASS: full screen, a second start, the dialog's OK and Escape, the preview, and the refused command lines"
exit 0
