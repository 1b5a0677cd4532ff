# process_wait.sh: sourced by end_to_end.sh and virtual_display.sh. Waiting,
# with a deadline, for a process this shell started to end, and ending one.
#   wait_for_end PID SECONDS                0 once it has ended (looked at every
#                                           0.1 s), 1 when it still runs after SECONDS
#   expect_end PID SECONDS STATUS WHO       it ends within SECONDS with STATUS, or
#                                           fail "WHO is still running" / "WHO ended
#                                           with status N, not STATUS"
#   kill_own PID...                         SIGTERM to each one that is still a
#                                           running job of this shell; 0 when one was sent
wait_for_end() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  ! kill -0 "$1" 2>/dev/null
}

expect_end() {
  wait_for_end "$1" "$2" || fail "$4 is still running"
  wait "$1"
  local status=$?
  [ "$status" -eq "$3" ] || fail "$4 ended with status $status, not $3"
}

# A process of ours that has ended and been reaped has given its number back,
# and under a test run's load the machine's numbers go round within minutes
# (pid_max is 32768): a plain kill of it could end another test's process, or
# anybody's. A job still listed is alive or a zombie, whose number is held.
kill_own() {
  local live pid sent=1
  live=" $(jobs -p | tr '\n' ' ') "
  for pid in "$@"; do
    [[ $live == *" $pid "* ]] && kill "$pid" 2>/dev/null && sent=0
  done
  return $sent
}
