#!/usr/bin/env bash
# preview_parent_gone_end_to_end.sh QUORVELLAN HELPER [TRIES [SPAN]]: the
# preview's parent window destroyed while the preview starts or draws, as
# XScreenSaver's settings program does when the user clicks through its list
# of savers: the other client's window (x11_test_helper parent) goes when
# that client is killed, 0 to SPAN - 1 ms (100 unless told) after
# `quorvellan /p <its id>` was started (TRIES of them, 50 unless told, spread
# evenly over that span with a millisecond of jitter). Each run ends within 20 s, either as a preview whose parent went
# (0) or as one whose window could not be made or whose parent was not
# there (255), never with a fault (the fault guard's exit code and report, a
# signal, a sanitizer's report). The outcomes are counted and printed.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
helper=$2
tries=${3:-50}
span=${4:-100}
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo

begin_work preview-parent-gone-e2e
start_virtual_display 560 599 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
saver_environment

declare -A outcomes=()
for try in $(seq 0 $((tries - 1))); do
  start_parent_window "$helper"
  delay=$((try * span / tries + RANDOM % 2))
  "$saver" /p "$((parent))" >"$work/try.out" 2>"$work/try.err" &
  pid=$!
  others+=("$pid")
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill_own "$helper_pid"
  wait "$helper_pid" 2>/dev/null
  wait_for_end "$pid" 20 || fail "try $try (parent killed after $delay ms): the preview is still running after 20 s"
  wait "$pid"
  status=$?
  what="try $try (parent killed after $delay ms)"
  case $status in
    0 | 255) ;;
    *) fail "$what: the preview ended with status $status; its stderr: $(head -c 2000 "$work/try.err")" ;;
  esac
  # The fault guard's report (EXCEPTION_...), a sanitizer's, or Xlib's own
  # words for an error nobody trapped.
  if grep -Eq 'EXCEPTION_|Sanitizer|runtime error|X Error of failed request|XIO' "$work/try.err"; then
    fail "$what: the preview ended with $status after a fault: $(head -c 2000 "$work/try.err")"
  fi
  outcomes[$status]=$((${outcomes[$status]:-0} + 1))
done

echo "PASS: $tries previews whose parent went 0 to $((span - 1)) ms after their start:" \
  "${outcomes[0]:-0} ended with it (0), ${outcomes[255]:-0} were refused or failed their window (255)"
exit 0
