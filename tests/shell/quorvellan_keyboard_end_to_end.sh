#!/usr/bin/env bash
# quorvellan_keyboard_end_to_end.sh QUORVELLAN: the configuration dialog of
# quorvellan /c on the GTK host, used by the keyboard alone (xdotool keys, the
# pointer never moves), on a virtual X server of its own: bare, under openbox
# and under xfwm4 (on a D-Bus session of its own, for its settings). On each:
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
require_tools Xvfb xdotool xwininfo xprop import python3 openbox xfwm4 dbus-run-session

begin_work quorvellan-keys
start_virtual_display 400 449 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
unset WAYLAND_DISPLAY
export NO_AT_BRIDGE=1 GTK_THEME=Adwaita
here=$(cd "$(dirname "$0")" && pwd)
# Under the sanitizers: the caches fontconfig and libdbus keep for the life of
# the process are not the saver's leaks (the GTK dialog host's list).
export LSAN_OPTIONS="suppressions=$here/../platform/host/dialog/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
title="Direct3D Screen Saver Configuration"

# The window manager runs in a process group of its own (xfwm4 brings its
# bus and settings daemon), ended as a whole.
wm_pid=""
stop_desktop() {
  [ -n "$wm_pid" ] || return 0
  kill -- "-$wm_pid" 2>/dev/null
  wait_for_end "$wm_pid" 5 || kill -9 -- "-$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=""
}
trap 'stop_desktop; end_work' EXIT

# start_desktop bare|openbox|xfwm4: that window manager up, by the name it gives itself.
start_desktop() {
  desktop=$1
  local name
  case $1 in
    bare) return 0 ;;
    openbox) name=Openbox; setsid openbox --sm-disable >"$work/openbox.log" 2>&1 & ;;
    xfwm4) name=Xfwm4; setsid dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >"$work/xfwm4.log" 2>&1 & ;;
  esac
  wm_pid=$!
  local check=""
  for _ in $(seq 100); do
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q "\"$name\"" && return 0
    kill -0 "$wm_pid" 2>/dev/null || fail "$1 ended at its start"
    sleep 0.1
  done
  fail "$1 did not take the screen"
}

# open_dialog: quorvellan /c with a store of its own ($store), its dialog up
# with the keyboard focus; sets dialog_pid and dialog.
open_dialog() {
  export XDG_CONFIG_HOME=$work/config-$desktop-$((++runs))
  store=$XDG_CONFIG_HOME/quorvellan/user.reg
  mkdir -p "$XDG_CONFIG_HOME"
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
  if [ "$desktop" = bare ]; then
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

stored_options() {
  tr -d '\r' <"$store" | sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' | awk -F'=hex:' '$1 == "\"Options\"" {print $2}'
}

# finish STATUS HEX WHAT: quorvellan ends with STATUS and its store holds HEX.
finish() {
  expect_end "$dialog_pid" 10 "$1" "$desktop, $3: quorvellan /c"
  [ -f "$store" ] || fail "$desktop, $3: nothing stored"
  local stored
  stored=$(stored_options)
  [ "$stored" = "$2" ] || fail "$desktop, $3: the store holds Options=hex:$stored, not $2"
}

walk_desktop() {
  start_desktop "$1"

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

  stop_desktop
  echo "$desktop: icon, focus drawn ($moved pixels moved, $back back), two walks stored"
}

walk_desktop bare
walk_desktop openbox
walk_desktop xfwm4

echo "PASS: quorvellan /c by the keyboard alone, bare and under openbox and xfwm4: its icon, the focus drawn, the records stored"
exit 0
