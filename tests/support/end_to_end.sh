# end_to_end.sh: sourced by the end-to-end test scripts, which all run the
# same way: check the tools, work in a fresh directory, kill what they started
# on every exit path, and show their logs when they fail.
#   require_tools TOOL...   skip (exit 77) without Xvfb or xdotool, fail without the rest
#   begin_work NAME         $work = a fresh /tmp/NAME.XXXXXX, removed at exit; the
#                           processes in $others and $xvfb_pid are killed then
#   fail MESSAGE            print it and the tail of every log in $work, exit 1
# Also sources virtual_display.sh (start_virtual_display), process_wait.sh
# (wait_for_end, expect_end), x_windows.sh (window_in_tree,
# start_parent_window, paddles_on_screen), window_manager.sh
# (start_window_manager, stop_window_manager, window_frame, window_geometry)
# and saver_session.sh (saver_environment, stored_options, jitter).
. "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/process_wait.sh"
. "$(dirname "${BASH_SOURCE[0]}")/x_windows.sh"
. "$(dirname "${BASH_SOURCE[0]}")/window_manager.sh"
. "$(dirname "${BASH_SOURCE[0]}")/saver_session.sh"

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 && continue
    case $tool in
      Xvfb | xdotool) echo "SKIP: $tool is not installed"; exit 77 ;;
      *) echo "FAIL: $tool is not installed"; exit 1 ;;
    esac
  done
}

begin_work() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  xvfb_pid=""
  others=()
  trap end_work EXIT
  # Said, so that a run cut short by someone else's signal does not look like
  # one that failed with nothing to say.
  trap 'echo "FAIL: ended by SIGINT"; exit 1' INT
  trap 'echo "FAIL: ended by SIGTERM"; exit 1' TERM
  trap 'echo "FAIL: ended by SIGHUP"; exit 1' HUP
}

end_work() {
  kill_own "${others[@]}"
  [ -n "$xvfb_pid" ] && kill_own "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*"
  local log
  for log in "$work"/*.log "$work"/*.err; do
    [ -e "$log" ] || continue
    echo "--- $(basename "$log")"
    tail -n 40 "$log"
  done
  exit 1
}
