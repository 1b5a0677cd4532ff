#!/usr/bin/env bash
# quorvellan_keyboard_end_to_end.sh QUORVELLAN: the configuration dialog of
# quorvellan /c on the GTK host, used by the keyboard alone (xdotool keys, the
# pointer never moves), on a virtual X server of its own: bare, under openbox
# and under xfwm4. On each:
#   1. the window carries the program's icon, 32 x 32 and 16 x 16 (_NET_WM_ICON);
#   2. the focus is drawn: the dialog looks different once Tab has moved the
#      focus from OK to Cancel, and as it was once Shift+Tab has moved it back;
#   3. Tab Tab Tab Tab reach the ball count with its text selected, 123
#      replaces it, Return is OK: exit 1, and the store holds that record;
#   4. the arrows choose 640x480, software only and the panning view, Tab
#      selects the count again and 7 replaces it, Return: exit 1, that record.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo xprop import python3

begin_work quorvellan-keys
start_virtual_display 400 449 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
title="Direct3D Screen Saver Configuration"

# open_dialog: quorvellan /c with a store of its own ($store), its dialog up
# with the keyboard focus; sets dialog_pid and dialog.
open_dialog() {
  saver_environment "config-$desktop-$((++runs))"
  "$saver" /c >"$work/dialog-$runs.log" 2>&1 &
  dialog_pid=$!
  others+=("$dialog_pid")
  dialog=""
  for _ in $(seq 100); do
    dialog=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    kill -0 "$dialog_pid" 2>/dev/null || fail "$desktop: quorvellan /c ended before showing its dialog"
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "$desktop: the dialog did not appear"
  # A window manager gives the focus by activating; with none it is set directly.
  if [ "$desktop" = none ]; then
    xdotool windowfocus --sync "$dialog" 2>/dev/null || fail "$desktop: the dialog cannot take the keyboard focus"
  else
    xdotool windowactivate --sync "$dialog" 2>/dev/null || fail "$desktop: the dialog cannot be activated"
  fi
  sleep 0.5  # GTK's first frame, before input arrives
}
runs=0

keys() {
  xdotool key --clearmodifiers "$@"
  sleep 0.5  # GTK's focus transitions, before a screenshot
}

# shot NAME: the dialog's window as it is shown, as a PPM file.
shot() { import -window "$dialog" -depth 8 "ppm:$work/$1.ppm" 2>>"$work/import.log" || fail "$desktop: no screenshot"; }

# changed A B: how many pixels of two screenshots differ.
changed() {
  python3 - "$work/$1.ppm" "$work/$2.ppm" <<'PY'
import re, sys
def read(path):
    data = open(path, "rb").read()
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not header:
        sys.exit(f"{path} is not an 8-bit PPM image")
    return (int(header.group(1)), int(header.group(2))), data[header.end():]
(size_a, a), (size_b, b) = read(sys.argv[1]), read(sys.argv[2])
if size_a != size_b:
    print(size_a[0] * size_a[1])
else:
    print(sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]))
PY
}

# finish STATUS HEX WHAT: quorvellan ends with STATUS and its store holds HEX.
finish() {
  expect_end "$dialog_pid" 10 "$1" "$desktop, $3: quorvellan /c"
  expect_stored "$2" "$desktop, $3"
}

walk_desktop() {
  desktop=$1
  start_window_manager "$1"

  open_dialog
  # 1. The icon, both sizes.
  local icon
  icon=$(xprop -id "$dialog" _NET_WM_ICON 2>/dev/null)
  for size in "32 x 32" "16 x 16"; do
    grep -q "Icon ($size)" <<<"$icon" || fail "$desktop: _NET_WM_ICON has no $size image: $(head -n 1 <<<"$icon")"
  done
  # 2. The focus, seen moving and coming back.
  shot on-ok
  keys Tab
  shot on-cancel
  keys shift+Tab
  shot back-on-ok
  local moved back
  moved=$(changed on-ok on-cancel)
  back=$(changed on-ok back-on-ok)
  [ "$moved" -gt 20 ] || fail "$desktop: Tab changed $moved pixels of the dialog: no focus to be seen"
  [ "$back" -le 2 ] || fail "$desktop: after Tab and Shift+Tab $back pixels differ from the dialog as it opened"
  # 3. From OK again: the field by Tab, typed over, Return.
  keys Tab Tab Tab Tab 1 2 3 Return
  # desktop mode, hardware, reserved 1.0f, 123 balls, static view
  finish 1 "00,00,00,00,01,00,00,00,00,00,80,3f,7b,00,00,00,01,00,00,00" "Tab to the count"

  # 4. The arrows through each pair.
  open_dialog
  keys Tab Tab Down Tab Down Tab 7 Tab Down Return
  # 640 x 480 x 16, software, reserved 1.0f, 7 balls, panning view
  finish 1 "01,00,00,00,00,00,00,00,00,00,80,3f,07,00,00,00,00,00,00,00" "the arrows"

  stop_window_manager
  echo "$desktop: icon, focus drawn ($moved pixels moved, $back back), two walks stored"
}

walk_desktop none
walk_desktop openbox
walk_desktop xfwm4

echo "PASS: quorvellan /c by the keyboard alone, bare and under openbox and xfwm4: its icon, the focus drawn, the records stored"
exit 0
