#!/usr/bin/env bash
# saver_instances_end_to_end.sh QUORVELLAN HELPER PNG_PIXELS: full-screen
# starts close together, and how soon a signal ends the saver, on a virtual X
# server of its own:
#   1. twenty /s started at once, 10 ms apart and 50 ms apart: exactly one
#      saver is left, drawing; each of the others ends with 0 (the second
#      start's rule: show the one there is); a key ends the one left with 0;
#   2. SIGTERM, SIGINT and SIGHUP each end a drawing /s within 100 ms (the
#      median of three; a build with the sanitizers, whose leak check runs at
#      exit, within a second), by that signal (what a daemon that sent it
#      takes for a normal end);
#   3. a key ends a drawing /s with 0 within 250 ms of starting xdotool (the
#      median of three: xdotool's own start is some 30 ms of it; the
#      sanitizers' build within 1.5 s), rather than the seconds it once
#      lingered after its window went.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

saver=$1
helper=$2
png_pixels=$3
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo import python3

begin_work quorvellan-instances

start_virtual_display 800 849 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
saver_environment

# living PIDS...: those of the processes that still run.
living() {
  local pid
  for pid in "$@"; do kill -0 "$pid" 2>/dev/null && echo "$pid"; done
}

# 1. Starts close together.
test_starts_together() {
  local gap
  for gap in 0 0.01 0.05; do
    local pids=() i
    for i in $(seq 20); do
      "$saver" /s >"$work/start-$i.log" 2>&1 &
      pids+=("$!")
      [ "$gap" = 0 ] || sleep "$gap"
    done
    others+=("${pids[@]}")
    local left=""
    for _ in $(seq 150); do
      left=$(living "${pids[@]}")
      [ -n "$left" ] && [ "$(echo "$left" | wc -l)" -eq 1 ] && break
      [ -z "$left" ] && break
      sleep 0.1
    done
    [ -n "$left" ] || fail "starts $gap s apart: no saver is left"
    [ "$(echo "$left" | wc -l)" -eq 1 ] || fail "starts $gap s apart: $(echo "$left" | wc -l) savers run"
    local pid
    for pid in "${pids[@]}"; do
      [ "$pid" = "$left" ] && continue
      wait "$pid"
      local status=$?
      [ "$status" -eq 0 ] || fail "starts $gap s apart: a second start ended with $status, not 0"
    done
    local found
    found=$(paddles_on_screen)
    [ "$found" = "red green blue yellow" ] || fail "starts $gap s apart: the saver left shows the paddle colours '$found'"
    xdotool key a
    expect_end "$left" 10 0 "starts $gap s apart: the saver left, after a key"
  done
}

# timed_end WHAT ACTION...: starts a drawing /s, runs ACTION (its pid in
# $pid), and waits for the saver's end; sets status and elapsed_ms. Timed by
# wait, which returns as the process ends; a watchdog kills one that runs on.
timed_end() {
  local what=$1
  shift
  "$saver" /s >"$work/end.log" 2>&1 &
  pid=$!
  others+=("$pid")
  local found
  found=$(paddles_on_screen)
  [ "$found" = "red green blue yellow" ] || fail "$what: the saver shows the paddle colours '$found'"
  (sleep 10 && kill -KILL "$pid" 2>/dev/null) &
  local watchdog=$! start end
  start=$(date +%s%N)
  "$@"
  wait "$pid"
  status=$?
  end=$(date +%s%N)
  kill_own "$watchdog"
  [ "$status" -ne 137 ] || fail "$what: the saver ran on for 10 s"
  elapsed_ms=$(((end - start) / 1000000))
}

# check_median WHAT LIMIT TIMES...: the middle of three times within LIMIT ms.
check_median() {
  local what=$1 limit=$2
  shift 2
  local median
  median=$(printf '%s\n' "$@" | sort -n | sed -n 2p)
  echo "$what: ended after $* ms (median $median)"
  [ "$median" -le "$limit" ] || fail "$what: /s took $median ms to end ($*), more than $limit"
}

sanitized() { ldd "$saver" 2>/dev/null | grep -q 'libasan\|libubsan'; }
send_signal() { kill -"$1" "$pid"; }

# 2. Signals.
test_signal_times() {
  local limit=100
  if sanitized; then limit=1000; fi
  local signal times try
  for signal in TERM INT HUP; do
    times=()
    for try in 1 2 3; do
      timed_end "SIG$signal" send_signal "$signal"
      [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
        fail "SIG$signal: the saver ended with status $status, not by the signal ($((128 + $(kill -l "$signal"))))"
      times+=("$elapsed_ms")
    done
    check_median "SIG$signal" "$limit" "${times[@]}"
  done
}

# 3. A key.
test_key_times() {
  local limit=250
  if sanitized; then limit=1500; fi
  local times=() try
  for try in 1 2 3; do
    timed_end "a key" xdotool key a
    [ "$status" -eq 0 ] || fail "a key: the saver ended with status $status, not 0: $(cat "$work/end.log")"
    times+=("$elapsed_ms")
  done
  check_median "a key" "$limit" "${times[@]}"
}

test_starts_together
test_signal_times
test_key_times

echo "PASS: one saver of twenty starts together, signals end it promptly and by themselves, and so does a key"
exit 0
