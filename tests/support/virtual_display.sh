# virtual_display.sh: sourced by end-to-end test scripts. start_virtual_display
# FIRST LAST LOGDIR [SIZE [OPTION...]] starts Xvfb (SIZE as WIDTHxHEIGHT at 24 bits, or
# WIDTHxHEIGHTxDEPTH; 1024x768 when not given; the OPTIONs go to Xvfb as
# they are, such as -maxclients 2048) on the first display number in
# FIRST..LAST that nobody holds (a lock left by a server that is gone does
# not count), waits until it answers, exports DISPLAY and sets xvfb_pid; a race
# lost to another server (its lock file names another process) moves on to
# the next number. Returns 1 when none could be started. The caller kills
# $xvfb_pid on exit.
. "$(dirname "${BASH_SOURCE[0]}")/process_wait.sh"  # kill_own
start_virtual_display() {
  local first=$1 last=$2 logdir=$3 size=${4:-1024x768} n
  shift $(($# < 4 ? $# : 4))
  [[ $size == *x*x* ]] || size=${size}x24
  xvfb_pid=""
  for n in $(seq "$first" "$last"); do
    # A lock whose process is gone (a server killed outright, as the lost
    # server test does) is stale: Xvfb takes such a number over itself.
    if [ -e "/tmp/.X$n-lock" ]; then
      local holder
      holder=$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)
      [ -n "$holder" ] && kill -0 "$holder" 2>/dev/null && continue
    elif [ -e "/tmp/.X11-unix/X$n" ]; then
      continue
    fi
    # A server may answer without a lock file here (another mount namespace
    # or chroot shares the abstract socket): that number is taken too.
    xwininfo -display ":$n" -root >/dev/null 2>&1 && continue
    # -noreset: by default the server resets when its last client leaves,
    # and a client that connects during the reset is refused (one probe
    # ending just before the next one starts).
    Xvfb ":$n" -screen 0 "$size" -nolisten tcp -noreset "$@" >"$logdir/xvfb-$n.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      xwininfo -display ":$n" -root >/dev/null 2>&1 && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    # Ours only if the lock names our Xvfb: one that lost the race for the
    # number may still be alive, on its way out, while the winner answers.
    if kill -0 "$xvfb_pid" 2>/dev/null && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ] &&
      xwininfo -display ":$n" -root >/dev/null 2>&1; then
      export DISPLAY=":$n"
      return 0
    fi
    kill_own "$xvfb_pid"  # a loser has usually ended by itself already
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  return 1
}
