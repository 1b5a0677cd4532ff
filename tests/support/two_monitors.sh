# two_monitors.sh: sourced by end-to-end test scripts that need a desktop of
# two 1920 x 1080 monitors side by side, 3840 x 1080 in all.
#   start_two_monitors FIRST LAST LOGDIR [SERVER]
#       SERVER xephyr (the default): an Xvfb of 3840 x 1080 (start_virtual_display,
#       numbers FIRST..LAST) and inside it a Xephyr of two screens joined by
#       Xinerama, on the next free number up to LAST. Its RandR knows only the
#       first screen, as some servers' do: the monitors are Xinerama's.
#       SERVER xorg: Xorg with the dummy driver and two RandR outputs, the
#       primary one on the right (at 1920, 0), as a real graphics card drives
#       two monitors; RandR and its Xinerama agree. Xorg takes a configuration
#       of the test's own only from root: as another user this returns 2.
#     Waits until the server answers with two monitors, exports DISPLAY, adds
#     its processes to $others (the Xvfb is $xvfb_pid) and sets primary_x and
#     other_x, the left edges of the primary monitor and of the other one.
#     Returns 1 when no server could be started.
# Needs virtual_display.sh, process_wait.sh (kill_own) and $others (end_to_end.sh).

# ours_on PID N: the server PID answers as display N and holds its lock (one
# that lost the race for the number may still be alive while the winner
# answers, see start_virtual_display).
ours_on() {
  for _ in $(seq 100); do
    xwininfo -display ":$2" -root >/dev/null 2>&1 && break
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && [ "$(tr -d ' \n' <"/tmp/.X$2-lock" 2>/dev/null)" = "$1" ]
}

start_two_monitors() {
  local first=$1 last=$2 logdir=$3 server=${4:-xephyr} n pid
  case $server in
    xephyr)
      start_virtual_display "$first" "$last" "$logdir" 3840x1080 || return 1
      first=$((${DISPLAY#:} + 1))
      primary_x=0 other_x=1920
      ;;
    xorg)
      [ "$(id -u)" -eq 0 ] || return 2
      primary_x=1920 other_x=0
      ;;
    *) echo "start_two_monitors: no such server: $server" >&2; return 1 ;;
  esac
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    if [ "$server" = xephyr ]; then
      Xephyr ":$n" +xinerama -screen 1920x1080 -screen 1920x1080 -nolisten tcp -noreset >"$logdir/xephyr-$n.log" 2>&1 &
    else
      # The dummy driver's first output is connected with the monitor below;
      # the second one is given the same mode by RandR once the server is up.
      cat >"$logdir/xorg-dummy.conf" <<'EOF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3840 1080
  EndSubSection
EndSection
EOF
      Xorg ":$n" -config "$logdir/xorg-dummy.conf" -logfile "$logdir/xorg-$n.log" -noreset -nolisten tcp \
        -novtswitch -sharevts >"$logdir/xorg-$n.out" 2>&1 &
    fi
    pid=$!
    if ours_on "$pid" "$n"; then
      others+=("$pid")
      export DISPLAY=":$n"
      if [ "$server" = xorg ]; then
        xrandr --newmode two-monitors 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync &&
          xrandr --addmode DUMMY0 two-monitors && xrandr --addmode DUMMY1 two-monitors &&
          xrandr --fb 3840x1080 --output DUMMY0 --mode two-monitors --pos 0x0 \
            --output DUMMY1 --mode two-monitors --pos 1920x0 --primary >>"$logdir/xrandr.log" 2>&1 ||
          return 1
      fi
      [ "$(xdpyinfo -ext XINERAMA 2>/dev/null | grep -c '^  head #')" -eq 2 ] && return 0
      return 1
    fi
    kill_own "$pid"
    wait "$pid" 2>/dev/null
  done
  return 1
}
