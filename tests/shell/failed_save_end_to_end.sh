#!/usr/bin/env bash
# failed_save_end_to_end.sh QUORVELLAN [SHOTS]: quorvellan /c on the GTK host
# with a settings folder that refuses the write (mode 0500; as root the
# program runs as nobody, whom permissions bind), on a virtual X server of its
# own, bare and under openbox and xfwm4. On each, Return in the dialog is OK, and:
#   1. a message box "Quorvellan Screen Saver" appears while the dialog is
#      still up, transient for it (owned by it), and not blank;
#   2. Return dismisses it; quorvellan ends with status 3, the result of a
#      failed save, having said why in one line on stderr;
#   3. user.reg is byte for byte as before and no user.reg.tmp is left.
# With SHOTS, a folder, screenshots of the box and of the whole screen are
# kept there (failed-save-WM.png, failed-save-WM-screen.png) to be looked at.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
shots=${2:-}
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo xprop import python3

begin_work quorvellan-failed-save
start_virtual_display 250 299 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
title="Direct3D Screen Saver Configuration"
caption="Quorvellan Screen Saver"
nobody=65534
# The settings folder is reached through $work, which nobody must be able to pass.
chmod 0755 "$work"

# A record the dialog has not written: 640x480, software, 1.0f, 77 balls, panning view.
record="01,00,00,00,00,00,00,00,00,00,80,3f,4d,00,00,00,00,00,00,00"

# wait_visible NAME: the id of the first visible window of that name, within 10 s.
wait_visible() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$desktop: quorvellan /c ended before \"$1\" appeared"
    sleep 0.1
  done
  [ -n "$id" ] || fail "$desktop: \"$1\" did not appear"
  echo "$id"
}

# press WINDOW KEY: the key to that window, given the focus as a desktop gives it.
press() {
  if [ "$desktop" = none ]; then
    xdotool windowfocus --sync "$1" 2>/dev/null || fail "$desktop: window $1 cannot take the keyboard focus"
  else
    xdotool windowactivate --sync "$1" 2>/dev/null || fail "$desktop: window $1 cannot be activated"
  fi
  sleep 0.5  # GTK's first frame, before input arrives
  xdotool key --clearmodifiers "$2"
}

# distinct_colours FILE: how many colours a PPM screenshot has.
distinct_colours() {
  python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
if not header:
    sys.exit(f"{sys.argv[1]} is not an 8-bit PPM image")
pixels = data[header.end():]
print(len({pixels[i:i + 3] for i in range(0, len(pixels), 3)}))
PY
}

run_desktop() {
  desktop=$1
  start_window_manager "$1"
  saver_environment "config-$desktop"
  local folder=$XDG_CONFIG_HOME/quorvellan
  mkdir -p "$folder"
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\ScreenSaver.Zibe]\r\n"Options"=hex:%s\r\n\r\n' \
    "$record" >"$store"
  cp "$store" "$work/before-$desktop.reg"
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    export HOME=$work/home-$desktop  # GTK's caches, somewhere nobody may write
    mkdir -p "$HOME"
    chown -R "$nobody:$nobody" "$XDG_CONFIG_HOME" "$HOME"
    as=(setpriv --reuid="$nobody" --regid="$nobody" --clear-groups)
  fi
  chmod 0500 "$folder"

  "${as[@]}" "$saver" /c >"$work/dialog-$desktop.log" 2>"$work/dialog-$desktop.err" &
  pid=$!
  others+=("$pid")
  local dialog box
  dialog=$(wait_visible "$title") || exit 1
  press "$dialog" Return  # OK has the focus

  # 1. The box, over the dialog that owns it.
  box=$(wait_visible "$caption") || exit 1
  xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 ||
    fail "$desktop: the dialog was gone when the message box came"
  local owner
  owner=$(xprop -id "$box" WM_TRANSIENT_FOR 2>/dev/null | awk '/window id/ {print $NF}')
  [ "$((owner))" -eq "$((dialog))" ] ||
    fail "$desktop: the message box is transient for \"$owner\", not for the dialog ($dialog)"
  sleep 0.5  # drawn
  import -window "$box" -depth 8 "ppm:$work/box-$desktop.ppm" 2>>"$work/import.log" || fail "$desktop: no screenshot"
  if [ -n "$shots" ]; then
    mkdir -p "$shots" && import -window "$box" "$shots/failed-save-$desktop.png" 2>>"$work/import.log" &&
      import -window root "$shots/failed-save-$desktop-screen.png" 2>>"$work/import.log"
  fi
  local colours
  colours=$(distinct_colours "$work/box-$desktop.ppm")
  [ "$colours" -ge 8 ] || fail "$desktop: the message box shows $colours colours: nothing written in it"

  # 2. Return takes it away, and the dialog ends with the failed save's result.
  press "$box" Return
  expect_end "$pid" 10 3 "$desktop: quorvellan /c after the failed save"
  local lines
  lines=$(grep -c . "$work/dialog-$desktop.err")
  [ "$lines" -eq 1 ] || fail "$desktop: $lines lines on stderr, not one: $(cat "$work/dialog-$desktop.err")"
  grep -q "user.reg was not changed: .*: Permission denied" "$work/dialog-$desktop.err" ||
    fail "$desktop: stderr does not say why: $(cat "$work/dialog-$desktop.err")"

  # 3. The store as it was.
  chmod 0700 "$folder"
  cmp -s "$store" "$work/before-$desktop.reg" || fail "$desktop: user.reg changed"
  [ ! -e "$store.tmp" ] || fail "$desktop: user.reg.tmp was left behind"

  stop_window_manager
  echo "$desktop: the message box over the dialog ($colours colours), dismissed by Return, status 3, user.reg kept"
}

run_desktop none
run_desktop openbox
run_desktop xfwm4
