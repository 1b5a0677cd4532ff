#!/usr/bin/env bash
# The Windows 95 family's screen-saver password under Wine: with Wine
# reporting Windows 98 to quorvellan.scr, ScreenSaveUsePassword set and our
# PASSWORD.CPL in the system directory, the full-screen saver loads the
# verifier from there and asks it before it lets itself be closed:
#   keys:  a key press asks; a refusal leaves the saver running and drawing;
#          the next key press asks again, and the acceptance ends it with 0;
#   mouse: the first moves, jitter of a pixel and a move to 4 pixels from the
#          start ask nothing; after a key press is refused, movement counts
#          from where the cursor then stood: one more pixel (5 from the start)
#          asks nothing, 5 pixels from there ask, and the acceptance ends it
#          with 0.
#   dialog: as the system's verifier does, it asks in a modal dialog of its
#          own: while that is up the saver goes on drawing (the dialog's
#          message loop delivers its frames) and a close request from another
#          program opens no second dialog; Cancel leaves the saver running,
#          OK in the next dialog ends it with 0.
# Every call passes the saver window; the system's screen-saver-running state
# is on while the saver holds the verifier (as the verifier and another
# process see it) and off again after; the library is freed at the end.
set -uo pipefail
. "$(dirname "$0")/password_test_support.sh"
begin_password_work quorvellan-password-verifier

report_as win98
use_password 1
install_verifier
expect_family win95

loaded="load $system_library"

test_keys() {
  start_saver 01
  expect_log "keys: before any input" "$loaded"
  expect_running "keys: while the saver holds the verifier" 1
  press_key
  wait_for_log 2 "keys: the first key press"
  expect_log "keys: after the first key press" "$loaded" "verify 1 WindowsScreenSaverClass running=1 -> 0"
  still_drawing "keys: after the refusal"
  press_key
  wait_exit 0 "keys: after the accepted second key press"
  expect_log "keys: at the end" "$loaded" "verify 1 WindowsScreenSaverClass running=1 -> 0" \
    "verify 2 WindowsScreenSaverClass running=1 -> 1" "free"
  expect_running "keys: after the saver ended" 0
  echo "keys: refused, still drawing, accepted, exit 0; the running state on while it ran, off after"
}

# Relative moves of one pixel there and back, apart in time so that the queue
# does not fold them into fewer messages: the moves the saver swallows at the
# start are spent, and none is more than a pixel from the start.
jitter() {
  for i in $(seq 12); do
    if [ $((i % 2)) -eq 1 ]; then xdotool mousemove_relative -- 1 0; else xdotool mousemove_relative -- -1 0; fi
    sleep 0.25
  done
}

test_mouse() {
  xdotool mousemove 500 400  # away from the edges, before the saver reads it
  start_saver 01
  jitter
  xdotool mousemove_relative -- 2 2
  still_drawing "mouse: 4 pixels from the start"
  expect_log "mouse: 4 pixels from the start" "$loaded"
  press_key
  wait_for_log 2 "mouse: a key press"
  still_drawing "mouse: after the refusal"
  xdotool mousemove_relative -- 1 0
  still_drawing "mouse: 5 pixels from the start, 1 from where the refusal left the cursor"
  expect_log "mouse: 5 pixels from the start, 1 from where the refusal left the cursor" "$loaded" \
    "verify 1 WindowsScreenSaverClass running=1 -> 0"
  xdotool mousemove_relative -- 3 1
  wait_exit 0 "mouse: 5 pixels from where the refusal left the cursor, accepted"
  expect_log "mouse: at the end" "$loaded" "verify 1 WindowsScreenSaverClass running=1 -> 0" \
    "verify 2 WindowsScreenSaverClass running=1 -> 1" "free"
  echo "mouse: 4 pixels ask nothing; after a refusal movement counts from there; 5 pixels ask, accepted, exit 0"
}

# answer_dialog KEY WHAT: KEY in the verifier's dialog (Escape: Cancel, Return: OK).
answer_dialog() {
  local dialog
  dialog=$(window_named "Password Verifier")
  [ -n "$dialog" ] || fail "$2: no window of the verifier's dialog"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key "$1"
}

test_dialog() {
  start_saver dd
  press_key
  wait_for_log 2 "dialog: a key press"
  expect_log "dialog: a key press" "$loaded" "dialog 1"
  still_drawing "dialog: while the dialog is up"
  post_close "dialog: while the dialog is up"
  still_drawing "dialog: a close request from outside while the dialog is up"
  expect_log "dialog: a close request from outside while the dialog is up" "$loaded" "dialog 1"
  answer_dialog Escape "dialog: the first"
  wait_for_log 3 "dialog: Cancel"
  still_drawing "dialog: after Cancel"
  expect_log "dialog: after Cancel" "$loaded" "dialog 1" "verify 1 WindowsScreenSaverClass running=1 -> 0"
  press_key
  wait_for_log 4 "dialog: a key press after Cancel"
  answer_dialog Return "dialog: the second"
  wait_exit 0 "dialog: after OK"
  expect_log "dialog: at the end" "$loaded" "dialog 1" "verify 1 WindowsScreenSaverClass running=1 -> 0" \
    "dialog 2" "verify 2 WindowsScreenSaverClass running=1 -> 1" "free"
  echo "dialog: drawing on behind it, no second dialog for a close from outside; Cancel runs on, OK ends with 0"
}

test_keys
test_mouse
test_dialog
