# two_monitors.sh: sourced by end-to-end test scripts that need a desktop of
# two monitors. start_two_monitors FIRST LAST LOGDIR starts an Xvfb of
# 3840 x 1080 (start_virtual_display, numbers FIRST..LAST) and inside it a
# Xephyr of two 1920 x 1080 screens side by side joined by Xinerama (the next
# free number after the Xvfb's, up to LAST), waits until Xephyr answers with
# two heads, exports DISPLAY for it and adds its pid to $others. Needs
# virtual_display.sh and $others (end_to_end.sh). Returns 1 when either
# server could not be started.
start_two_monitors() {
  local first=$1 last=$2 logdir=$3 n pid
  start_virtual_display "$first" "$last" "$logdir" 3840x1080 || return 1
  local outer=${DISPLAY#:}
  for n in $(seq $((outer + 1)) "$last"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xephyr ":$n" +xinerama -screen 1920x1080 -screen 1920x1080 -nolisten tcp -noreset >"$logdir/xephyr-$n.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      xwininfo -display ":$n" -root >/dev/null 2>&1 && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    # Ours only if the lock names our Xephyr (see start_virtual_display).
    if kill -0 "$pid" 2>/dev/null && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$pid" ] &&
      [ "$(DISPLAY=":$n" xdpyinfo -ext XINERAMA 2>/dev/null | grep -c '^  head #')" -eq 2 ]; then
      others+=("$pid")
      export DISPLAY=":$n"
      return 0
    fi
    kill_own "$pid"  # a loser has usually ended by itself already, and its number may be another's
    wait "$pid" 2>/dev/null
  done
  return 1
}
