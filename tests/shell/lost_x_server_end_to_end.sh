#!/usr/bin/env bash
# lost_x_server_end_to_end.sh QUORVELLAN HELPER: the X server goes away under
# each run mode, a row of a table each, on a virtual X server of its own:
# /s once its window is up, /p <id> once its arena shows in another client's
# window, /c once its dialog is up. Each ends within 10 s with 255 (the exit
# of a mode that cannot go on; 1 would be the dialog's OK) and, from the
# server's end on, with exactly one line on stderr: "quorvellan: the
# connection to the X server was lost". The server is ended by SIGTERM, and
# for /s also by SIGKILL, as when it crashes.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
helper=$2
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo

begin_work lost-x-server-e2e
saver_environment

lost_line="quorvellan: the connection to the X server was lost"

# up MODE: the mode's window is there (10 s): the full-screen window and the
# dialog by their captions, the preview as the parent window's one child.
up() {
  case $1 in
    /s) [ -n "$(window_in_tree "Screen Saver")" ] ;;
    /c) [ -n "$(window_in_tree "Direct3D Screen Saver Configuration")" ] ;;
    /p)
      for _ in $(seq 100); do
        xwininfo -children -id "$parent" 2>/dev/null | grep -q '^ *1 child:' && return 0
        sleep 0.1
      done
      return 1
      ;;
  esac
}

for row in "/s|TERM" "/s|KILL" "/p|TERM" "/c|TERM"; do
  mode=${row%|*}
  signal=${row#*|}
  what="quorvellan $mode when the X server ends by SIG$signal"
  start_virtual_display 350 399 "$work"
  [ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
  arguments=("$mode")
  if [ "$mode" = /p ]; then
    start_parent_window "$helper"
    arguments=(/p "$((parent))")
  fi
  "$saver" "${arguments[@]}" >"$work/mode.out" 2>"$work/mode.err" &
  pid=$!
  others+=("$pid")
  up "$mode" || fail "$what: its window never came"
  sleep 1  # into its steady state: frames drawn, the dialog waiting for input
  kill -0 "$pid" 2>/dev/null || fail "$what: it ended before the server did"
  before=$(wc -c <"$work/mode.err")
  kill "-$signal" "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  expect_end "$pid" 10 255 "$what"
  said=$(tail -c +"$((before + 1))" "$work/mode.err")
  [ "$said" = "$lost_line" ] || fail "$what: it said '$said' on stderr, not the one line '$lost_line'"
  [ "$mode" = /p ] && kill_own "$helper_pid" && wait "$helper_pid" 2>/dev/null
done

echo "PASS: /s, /p and /c end with 255 and one line when the X server goes"
exit 0
