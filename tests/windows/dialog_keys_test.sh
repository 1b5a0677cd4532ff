#!/usr/bin/env bash
# The configuration dialog by keyboard alone, on both targets: each walk
# below is typed (xdotool, no mouse) into quorvellan.scr /c under Wine and
# into the host's own quorvellan /c (GTK, its own XDG_CONFIG_HOME), and the
# 20 bytes each stores must be the same, and the ones the walk means:
# useFixedMode, useHardware, reserved 1.0f, ballCount, staticView, each
# 32-bit little-endian ("none": nothing stored).
# The walks (template 2003: OK, Cancel, the checked radio button of each
# pair and the ball-count field are the tab stops; the focus starts on OK):
#   tabs      four Tabs reach the field with its text selected, 123 replaces it, Return is OK;
#   arrows    Down in the resolution and device pairs and in the view pair, a count typed;
#   wrap      Up from OK wraps round its group to "Panning view" and checks it, Down
#             goes on through OK, Cancel and the label into the field;
#   backwards Shift+Tab to the device pair, Down, Shift+Tab to the resolution pair; Up from
#             its first button goes to the group box that ends its group, Up again to 640x480;
#   space     Space on OK after changes;
#   caret     the arrows in the field: Left and Up move the caret one character
#             from where it is, dropping the selection, and digits go in there;
#   escape, cancel  Escape after changes, and Return with Cancel focused by Down: nothing stored.
set -uo pipefail
. "$(dirname "$0")/wine_test_support.sh"
begin_wine_work quorvellan-dialog-keys
[ -n "${QUORVELLAN_HOST_BIN:-}" ] || fail "QUORVELLAN_HOST_BIN is not set (run through scripts/test-windows)"
saver=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr
host=$QUORVELLAN_HOST_BIN/quorvellan
title="Direct3D Screen Saver Configuration"

key='HKCU\Control Panel\Desktop\ScreenSaver.Zibe'
keep_registry_value "$key" Options

# The host's dialog: GTK's own defaults, no accessibility bus to look for.
export NO_AT_BRIDGE=1 GTK_THEME=Adwaita

# Record fields in stored order, as upper-case hex.
record() { printf '%s' "$@"; }

# type_walk DIALOG KEYS: the keys one xdotool call apart each, as a person
# types them, quickly (xdotool's 12 ms between the keys of one call).
type_walk() {
  press_keys "$1" $2
}

# walk_windows KEYS STATUS: sets $stored to Options as quorvellan.scr stored it, or "none".
walk_windows() {
  wine reg delete "$key" /v Options /f >/dev/null 2>&1
  start_program dialog "$saver" /c
  local dialog
  dialog=$(wait_for_window "$title" 20) || fail "Windows: the dialog did not appear"
  type_walk "$dialog" "$1"
  expect_exit dialog "$2" 10 "Windows, \"$1\""
  if stored=$(registry_value "$key" Options); then stored=${stored#REG_BINARY }; else stored=none; fi
}

# walk_host KEYS STATUS: sets $stored to Options as the host's quorvellan stored it, or "none".
walk_host() {
  local config=$work/config-$((++host_runs))
  mkdir -p "$config"
  XDG_CONFIG_HOME=$config "$host" /c >"$work/host-$host_runs.log" 2>&1 &
  local pid=$!
  others+=("$pid")
  local dialog=""
  for _ in $(seq 100); do
    dialog=$(wait_for_window "$title" 0) && break
    kill -0 "$pid" 2>/dev/null || fail "host: quorvellan /c ended before showing its dialog"
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "host: the dialog did not appear"
  sleep 0.3  # GTK's first frame, before input arrives
  type_walk "$dialog" "$1"
  expect_end "$pid" 10 "$2" "host, \"$1\": quorvellan /c"
  local store=$config/quorvellan/user.reg
  stored=none
  [ -f "$store" ] || return 0
  stored=$(tr -d '\r' <"$store" | sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' |
    awk -F'=hex:' '$1 == "\"Options\"" { gsub(",", "", $2); print toupper($2) }')
  [ -n "$stored" ] || stored=none
}
host_runs=0

# walk NAME STATUS EXPECTED KEYS: both targets, the same bytes, the ones expected.
walk() {
  local name=$1 status=$2 expected=$3 keys=$4 windows host_stored
  walk_windows "$keys" "$status"
  windows=$stored
  walk_host "$keys" "$status"
  host_stored=$stored
  echo "$name: Windows $windows, host $host_stored"
  [ "$windows" = "$expected" ] || fail "$name: under Wine \"$keys\" stored $windows, not $expected"
  [ "$host_stored" = "$windows" ] || fail "$name: the host stored $host_stored where Wine stored $windows"
}

walk tabs 1 "$(record 00000000 01000000 0000803F 7B000000 01000000)" \
  "Tab Tab Tab Tab 1 2 3 Return"
walk arrows 1 "$(record 01000000 00000000 0000803F 07000000 00000000)" \
  "Tab Tab Down Tab Down Tab 7 Tab Down Return"
walk wrap 1 "$(record 00000000 01000000 0000803F 2A000000 00000000)" \
  "Up Down Down Down Down 4 2 Return"
walk backwards 1 "$(record 01000000 00000000 0000803F 32000000 01000000)" \
  "shift+Tab shift+Tab shift+Tab Down shift+Tab Up Up Return"
walk space 1 "$(record 00000000 00000000 0000803F 3C000000 01000000)" \
  "Tab Tab Tab Down Tab 6 0 Tab Tab space"
walk caret 1 "$(record 00000000 01000000 0000803F 36060000 01000000)" \
  "Tab Tab Tab Tab Left 9 Up Up 1 Return"
walk escape 2 none "Up Tab Tab Tab 9 Escape"
walk cancel 2 none "Down Return"

echo "PASS: eight keyboard walks of the dialog store the same bytes under Wine and on the host"
