#!/usr/bin/env bash
# dialog_end_to_end.sh PROBE: the GTK dialog host on a virtual X server of its
# own, driven with real input (xdotool through XTEST, keys to the focused
# dialog). dialog_probe shows the configuration dialog and prints what its
# dialog procedure gets.
#   1. click "Use 640x480x16 mode", replace the ball count with 123, press
#      Return in the field: BN_CLICKED, EN_CHANGE, IDOK, the new state, result 1;
#   2. press Escape: IDCANCEL, the state as it opened, result 2;
#   3. with a real SDL window behind the dialog: a click on that window reaches
#      its procedure while the dialog runs, then Escape ends the dialog.
# Both runs also check that another window's timer kept firing behind the
# dialog. Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

probe=$1
. "$(dirname "$0")/../../../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo xprop

begin_work dialog-e2e

# A display number nobody holds.
start_virtual_display 150 199 "$work"
[ -n "$xvfb_pid" ] || fail "no free display for Xvfb"
# No settings daemon here: GTK's own defaults, and no accessibility bus to look for.
export NO_AT_BRIDGE=1 GTK_THEME=Adwaita
# A sanitized probe: fontconfig's caches live as long as the process (lsan.supp).
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Starts the probe and waits until its dialog is mapped; sets $window.
start_probe() {
  local log=$1
  shift
  # GDK leaves the visuals it chose on the root window for later clients,
  # which then look for no OpenGL visuals of their own. Each probe starts as
  # on a fresh server, where the dialog host must not have GDK look for them
  # either (gtk_dialogs.cpp).
  xprop -root -remove GDK_VISUALS 2>/dev/null
  "$probe" "$@" >"$log" 2>"$log.err" &
  probe_pid=$!
  others+=("$probe_pid")
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Direct3D Screen Saver Configuration" 2>/dev/null | head -n 1)
    [ -n "$window" ] && grep -q '^INITDIALOG' "$log" && break
    kill -0 "$probe_pid" 2>/dev/null || fail "the probe ended before showing its dialog"
    sleep 0.1
  done
  [ -n "$window" ] || fail "the dialog did not appear"
  sleep 0.3  # let GTK finish its first frame before input arrives
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# Waits for the probe to end; fails when it does not within 10 s.
finish_probe() {
  for _ in $(seq 100); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$probe_pid" 2>/dev/null; then
    fail "the dialog did not end"
  fi
  wait "$probe_pid"
  local status=$?
  probe_pid=""
  [ "$status" -eq 0 ] || fail "the probe exited with $status"
}

# The centre of control $2's rectangle in log $1, as "x y".
centre_of() {
  awk -v id="$2" '$1 == "RECT" && $2 == id { printf "%d %d\n", ($3 + $5) / 2, ($4 + $6) / 2 }' "$1"
}
# A point inside the left part of a radio button: its indicator and the start of its label.
radio_point_of() {
  awk -v id="$2" '$1 == "RECT" && $2 == id { printf "%d %d\n", $3 + 8, ($4 + $6) / 2 }' "$1"
}

expect_line() {
  grep -qx -- "$2" "$1" || fail "$(basename "$1"): no line \"$2\""
}

expect_ticks() {
  local ticks
  ticks=$(awk '$1 == "RESULT" { print $4 }' "$1")
  [ -n "$ticks" ] && [ "$ticks" -gt 0 ] || fail "$(basename "$1"): the background timer did not fire"
}

# 1. Radio button, typing, Return.
log=$work/ok.log
start_probe "$log"
read -r x y <<<"$(radio_point_of "$log" 1012)"
xdotool mousemove --window "$window" "$x" "$y" click 1
sleep 0.2
read -r x y <<<"$(centre_of "$log" 1024)"
xdotool mousemove --window "$window" "$x" "$y" click 1
sleep 0.2
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 50 "123"
sleep 0.2
xdotool key Return
finish_probe
expect_line "$log" "COMMAND 1012 0"
expect_line "$log" "COMMAND 1024 768"
expect_line "$log" "COMMAND 1 0"
expect_line "$log" "STATE 0 1 1 0 1 0 TEXT=123"
grep -q '^COMMAND 2 ' "$log" && fail "ok.log: Cancel came too"
grep -q '^RESULT 1 ' "$log" || fail "ok.log: the result is not 1"
expect_ticks "$log"
first=$(grep -n '^COMMAND\|^INITDIALOG' "$log" | head -n 1)
case $first in *INITDIALOG) ;; *) fail "ok.log: WM_INITDIALOG was not first" ;; esac

# 2. Escape.
log=$work/escape.log
start_probe "$log"
xdotool key Escape
finish_probe
expect_line "$log" "COMMAND 2 0"
expect_line "$log" "STATE 1 0 1 0 1 0 TEXT=50"
grep -q '^COMMAND 1 ' "$log" && fail "escape.log: OK came too"
grep -q '^RESULT 2 ' "$log" || fail "escape.log: the result is not 2"
expect_ticks "$log"

# 3. Both hosts at once: the SDL window's input goes on while the dialog is up.
log=$work/both.log
start_probe "$log" --with-window
# By the tree, not xdotool's name search: with GTK's locale in the process, SDL
# writes the title in a text encoding that xdotool does not decode.
background=$(xwininfo -root -tree | awk '/"DialogProbeBackground"/ { print $1; exit }')
[ -n "$background" ] || fail "both.log: the SDL window did not appear"
# Right of and below the dialog, which overlaps the window's top-left part.
xdotool mousemove --window "$background" 150 90 click 1
for _ in $(seq 50); do
  grep -q '^BACKGROUND CLICK' "$log" && break
  sleep 0.1
done
expect_line "$log" "BACKGROUND CLICK 150 90"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
finish_probe
grep -q '^RESULT 2 ' "$log" || fail "both.log: the result is not 2"
expect_ticks "$log"

echo "PASS: the GTK dialog took a click, typing, Return and Escape, with an SDL window served beside it"
exit 0
