# process_wait.sh: sourced by end_to_end.sh. Waiting, with a deadline, for a
# process this shell started to end.
#   wait_for_end PID SECONDS                0 once it has ended (looked at every
#                                           0.1 s), 1 when it still runs after SECONDS
#   expect_end PID SECONDS STATUS WHO       it ends within SECONDS with STATUS, or
#                                           fail "WHO is still running" / "WHO ended
#                                           with status N, not STATUS"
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
