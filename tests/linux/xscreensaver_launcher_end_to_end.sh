#!/usr/bin/env bash
# xscreensaver_launcher_end_to_end.sh LAUNCHER HELPER PNG_PIXELS: the
# XScreenSaver launcher of the build tree (which runs the build's saver, as an
# installed one runs the installed saver) on a virtual X server of its own,
# with a window of another client standing for the one a settings program or
# the daemon hands over:
#   1. a missing or malformed window: one line on stderr, exit 2, no saver;
#      a well-formed id of no window: the saver's own refusal, 255;
#   2. every way of naming the window (--window-id hex, -window-id decimal,
#      --root and no argument with XSCREENSAVER_WINDOW): the launcher's
#      process becomes "quorvellan /p <decimal>", the arena shows in the
#      window, and SIGTERM ends it in order (ended by the signal) within 2 s, the
#      window then as it was; the time from the signal to the end is printed;
#   3. the window's end ends the saver too.
# Exit 77 (skipped) only when Xvfb or xdotool is missing.
set -u

launcher=$1
helper=$2
png_pixels=$3
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo import python3

here=$(cd "$(dirname "$0")" && pwd)
# Under the sanitizers: the caches fontconfig and libdbus keep for the life of
# the process are not the saver's leaks (the GTK dialog host's list).
export LSAN_OPTIONS="suppressions=$here/../platform/host/dialog/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

begin_work xscreensaver-launcher-e2e
start_virtual_display 480 499 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER XSCREENSAVER_WINDOW
export NO_AT_BRIDGE=1 XDG_CONFIG_HOME=$work/config

# The bound on SIGTERM to exit: generous, for a loaded machine and the
# sanitizers (their leak check at exit takes a few hundred ms); the figures
# are printed.
term_bound_ms=2000

# paddles_in_window: the paddle colours the parent window (400 x 300 at 50, 50)
# shows, retried for 15 s while frames come.
paddles_in_window() { paddles_on_screen 400x300+50+50; }

# saver_command_line PID: its arguments, one per line (empty once it is gone).
saver_command_line() {
  tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null
}

# become_saver PID WHAT: the launcher's process turns into the saver (10 s).
become_saver() {
  local expected
  expected=$(printf 'quorvellan\n/p\n%d' "$((parent))")
  for _ in $(seq 100); do
    [ "$(saver_command_line "$1")" = "$expected" ] && return 0
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  fail "$2: the launcher's process is not 'quorvellan /p $((parent))' but '$(saver_command_line "$1" | tr '\n' ' ')'"
}

# end_by_signal PID WHAT: SIGTERM; the process ends by it (bash: status 143)
# within the bound.
# A watchdog kills it after 10 s, so a saver that ignores the signal fails
# here instead of hanging the test.
end_by_signal() {
  (
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep 10 &
    sleeper=$!
    wait "$sleeper"
    kill -KILL "$1" 2>/dev/null
  ) &
  local watchdog=$!
  local start end status
  start=$(date +%s%N)
  kill -TERM "$1"
  wait "$1"
  status=$?
  end=$(date +%s%N)
  kill "$watchdog" 2>/dev/null
  wait "$watchdog" 2>/dev/null
  local ms=$(((end - start) / 1000000))
  [ "$status" -eq 143 ] || fail "$2: the saver ended with status $status after SIGTERM, not 143 (ended by it)"
  [ "$ms" -le "$term_bound_ms" ] || fail "$2: the saver took $ms ms from SIGTERM to its end"
  term_times+=("$ms")
}

# 1. Nothing to draw into.
test_refusals() {
  local case args environment status
  # "arguments|XSCREENSAVER_WINDOW" (- for not set)
  for case in "|-" "--root|-" "--root|" "--window-id|0x20" "--window-id 0x|-" "-window-id 0|-" \
              "--window-id 0x100000000|-" "--window-id 0x20000000|-" "--window-id 12ab|-" "--root|0xzz" "|-1" "--bogus|0x20"; do
    args=${case%|*}
    environment=${case##*|}
    # shellcheck disable=SC2086 # the words are the command line
    if [ "$environment" = "-" ]; then
      "$launcher" $args >"$work/refused.out" 2>"$work/refused.err"
    else
      XSCREENSAVER_WINDOW=$environment "$launcher" $args >"$work/refused.out" 2>"$work/refused.err"
    fi
    status=$?
    [ "$status" -eq 2 ] || fail "launcher '$args' with XSCREENSAVER_WINDOW '$environment' ended with $status, not 2"
    [ "$(wc -l <"$work/refused.err")" -eq 1 ] && grep -q '^quorvellan-xscreensaver: ' "$work/refused.err" ||
      fail "launcher '$args' with XSCREENSAVER_WINDOW '$environment': stderr was '$(cat "$work/refused.err")'"
    [ -s "$work/refused.out" ] && fail "launcher '$args' wrote to stdout: $(cat "$work/refused.out")"
  done
  # Well formed, but no such window: the saver's preview refuses it.
  "$launcher" --window-id 0x1fffffff >"$work/refused.out" 2>"$work/refused.err"
  status=$?
  [ "$status" -eq 255 ] || fail "the launcher for a window that does not exist ended with $status, not the saver's 255"
}

# 2. One way of naming the window: "ARGUMENTS|XSCREENSAVER_WINDOW" as above.
run_preview() {
  local args=${1%|*} environment=${1##*|} pid
  # shellcheck disable=SC2086 # the words are the command line
  if [ "$environment" = "-" ]; then
    "$launcher" $args >"$work/preview.log" 2>&1 &
  else
    XSCREENSAVER_WINDOW=$environment "$launcher" $args >"$work/preview.log" 2>&1 &
  fi
  pid=$!
  others+=("$pid")
  become_saver "$pid" "launcher '$args' with XSCREENSAVER_WINDOW '$environment'"
  local found
  found=$(paddles_in_window)
  [ "$found" = "red green blue yellow" ] ||
    fail "launcher '$args' with XSCREENSAVER_WINDOW '$environment': the window shows the paddle colours '$found'"
  end_by_signal "$pid" "launcher '$args' with XSCREENSAVER_WINDOW '$environment'"
  # The saver's child window is gone and the server has painted the parent's
  # white background again: no arena left behind for the next run to find.
  import -window root -crop 400x300+50+50 +repage "PNG24:$work/after.png" 2>/dev/null
  found=$(python3 "$png_pixels" paddles "$work/after.png")
  [ -z "$found" ] || fail "launcher '$args': after its end the window still shows '$found'"
}

test_ways_of_naming_the_window() {
  local hex decimal upper
  hex=$parent
  decimal=$((parent))
  upper=$(printf '0x%X' "$((parent))")  # as the daemon writes it
  run_preview "--window-id $hex|-"
  run_preview "-window-id $decimal|0x1fffffff"
  run_preview "--root|$upper"
  run_preview "-root|$decimal"
  run_preview "|$upper"
}

# 3. The window goes: the saver ends by itself.
test_window_end() {
  "$launcher" --window-id "$parent" >"$work/preview.log" 2>&1 &
  local pid=$!
  others+=("$pid")
  become_saver "$pid" "launcher for the window's end"
  local found
  found=$(paddles_in_window)
  [ "$found" = "red green blue yellow" ] || fail "the window shows the paddle colours '$found'"
  kill "$helper_pid"
  wait_for_end "$pid" 10 || fail "the saver runs on after its window's end"
  wait "$pid"
  local status=$?
  [ "$status" -eq 0 ] || fail "the saver ended with status $status after its window's end, not 0"
}

term_times=()
test_refusals
start_parent_window "$helper"
test_ways_of_naming_the_window
test_window_end

echo "PASS: refusals, the window named five ways with SIGTERM to exit in ${term_times[*]} ms, and the window's end"
exit 0
