# virtual_display.sh: sourced by end-to-end test scripts. start_virtual_display
# FIRST LAST LOGDIR starts Xvfb (1024x768x24) on the first display number in
# FIRST..LAST that nobody holds, waits until it answers, exports DISPLAY and
# sets xvfb_pid; a race lost to another server moves on to the next number.
# Returns 1 when none could be started. The caller kills $xvfb_pid on exit.
start_virtual_display() {
  local first=$1 last=$2 logdir=$3 n
  xvfb_pid=""
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$logdir/xvfb-$n.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      xwininfo -display ":$n" -root >/dev/null 2>&1 && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if xwininfo -display ":$n" -root >/dev/null 2>&1; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  return 1
}
