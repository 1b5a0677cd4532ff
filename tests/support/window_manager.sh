# window_manager.sh: sourced by end_to_end.sh. A real window manager on the
# virtual display, as a desktop has one.
#   start_window_manager WM     WM is none, openbox or xfwm4: starts it on
#                               $DISPLAY (logs in $work) and returns once it
#                               has taken the screen; sets window_manager=WM
#                               and wm_pid (empty for none), adds its processes
#                               to $others. Fails when it does not come up.
#   stop_window_manager         ends the one start_window_manager started
#   window_frame ID             the child of the root that holds the X window
#                               ID: its frame under a window manager, ID itself
#                               without one
#   window_geometry ID          "X Y WIDTHxHEIGHT" of the X window ID on the screen
#
# Each manager runs with configuration and cache folders of its own (empty:
# the system's defaults), so a developer's own settings do not change what the
# tests see, and no setting of the test's reaches the developer's.
window_manager=none
wm_pid=""
wm_bus_pid=""

# The manager has taken the screen when the root's _NET_SUPPORTING_WM_CHECK
# names a window that names itself there too and bears the manager's name:
# a window manager that died leaves the root's property naming a window that
# is gone (openbox does), and a test that let another one start too early
# would find windows unmanaged.
wm_has_screen() {
  local check own
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
  [ -n "$check" ] || return 1
  own=$(xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
  [ "$own" = "$check" ] || return 1
  xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -qi "\"$1\""
}

start_window_manager() {
  window_manager=$1
  wm_pid=""
  local name home=$work/wm-$1
  case $1 in
    none) return 0 ;;
    openbox) name=Openbox ;;
    xfwm4) name=Xfwm4 ;;
    *) fail "no such window manager: $1 (none, openbox or xfwm4)" ;;
  esac
  require_tools "$1" xprop
  mkdir -p "$home/config" "$home/cache" "$home/data"
  local environment=(XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data"
    NO_AT_BRIDGE=1)
  case $1 in
    openbox)
      # No session manager to register with; the menu file Debian's default
      # configuration names is missing unless a menu package made it, which
      # costs a warning only.
      env "${environment[@]}" openbox --sm-disable >"$work/wm-openbox.log" 2>&1 &
      ;;
    xfwm4)
      # xfwm4 reads its settings through xfconfd, which D-Bus starts on
      # demand; with no session bus it gives up ("Xfconf could not be
      # initialized", "Missing data from default files") and exits at once.
      # So a session bus of its own, given to xfwm4 alone: the programs under
      # test keep the environment they have bare and under openbox. The
      # compositor stays off: it would draw every window through an
      # off-screen copy (XRender on Xvfb's software server), so screenshots
      # could show the frame before last and a full-screen window would be
      # unredirected only at xfwm4's discretion; on a real desktop it is a
      # setting of the user's, not a condition of the saver's.
      if [ -z "$wm_bus_pid" ] || ! kill -0 "$wm_bus_pid" 2>/dev/null; then
        require_tools dbus-daemon
        rm -f "$work/wm-bus"
        dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/wm-bus" >"$work/wm-bus.log" 2>&1 &
        wm_bus_pid=$!
        others+=("$wm_bus_pid")
        for _ in $(seq 50); do
          [ -S "$work/wm-bus" ] && break
          sleep 0.1
        done
        [ -S "$work/wm-bus" ] || fail "the session bus for xfwm4 did not start"
      fi
      env "${environment[@]}" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/wm-bus" \
        xfwm4 --compositor=off --sm-client-disable >"$work/wm-xfwm4.log" 2>&1 &
      ;;
  esac
  wm_pid=$!
  others+=("$wm_pid")
  for _ in $(seq 100); do
    wm_has_screen "$name" && return 0
    kill -0 "$wm_pid" 2>/dev/null || fail "$1 ended as it started"
    sleep 0.1
  done
  fail "$1 did not take the screen within 10 s"
}

stop_window_manager() {
  [ -n "$wm_pid" ] || return 0
  kill_own "$wm_pid"
  wait "$wm_pid" 2>/dev/null
  wm_pid=""
}

window_frame() {
  local id=$(($1)) root parent
  root=$(($(xwininfo -root | awk '/Window id:/ {print $4}')))
  for _ in $(seq 8); do
    parent=$(xwininfo -children -id "$id" 2>/dev/null | awk '/Parent window id:/ {print $4}')
    [ -n "$parent" ] || break
    parent=$((parent))
    [ "$parent" -eq "$root" ] && break
    id=$parent
  done
  printf '0x%x\n' "$id"
}

window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w "x" h}'
}
