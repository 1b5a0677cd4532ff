#!/usr/bin/env bash
# xscreensaver_daemon_end_to_end.sh CMAKE BUILD_DIR PNG_PIXELS [MONITORS]: the saver under
# the real XScreenSaver, installed as a user installs it: `cmake --install`
# into a prefix of its own, and added to the ~/.xscreensaver list by the
# launcher itself. The daemon refuses to start savers as root, so
# it runs as a throwaway user that the test creates and removes (as root, or
# through sudo -n; skipped, 77, without either). On a virtual X server:
#   1. the launcher adds itself to the user's list (--add-to-xscreensaver;
#      the settings file has no list of its own, so the system's and ours),
#      and the daemon told to run the number it printed
#      (xscreensaver-command -select N): it runs the launcher, whose process becomes "quorvellan /p <decimal>" for the
#      window in its XSCREENSAVER_WINDOW, and the screen shows the arena;
#   2. deactivated (-deactivate, the daemon's own stand-in for user
#      activity): the saver ends in order on the daemon's SIGTERM, by that
#      signal once released (the daemon logs "exited normally with SIGTERM",
#      and nowhere "exited abnormally"), and the arena leaves the screen;
#   3. the daemon's settings program (xscreensaver-settings) previews the
#      saver in its own small window the same way, and its end ends the saver;
#   4. the daemon told to exit: no process of the user is left.
# MONITORS 2: on a desktop of two monitors (Xephyr +xinerama in an Xvfb) the
# daemon runs a saver in a window of its own on each, and both monitors show
# the arena; deactivated, both savers end so.
set -u
# useradd and userdel live in the administrator's directories, which a
# plain user's PATH may leave out.
PATH=$PATH:/usr/sbin:/sbin

cmake_command=$1
build=$2
png_pixels=$3
monitors=${4:-1}
. "$(dirname "$0")/../support/end_to_end.sh"
. "$(dirname "$0")/../support/two_monitors.sh"
require_tools Xvfb xdotool xwininfo import python3 xscreensaver xscreensaver-command xscreensaver-settings
[ "$monitors" -eq 1 ] || require_tools Xephyr xdpyinfo

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "SKIP: a throwaway user for the daemon needs root or sudo -n"
  exit 77
fi

begin_work xscreensaver-daemon-e2e
# The user reads the prefix, its home and the suppressions from here.
chmod 755 "$work"
user=""
daemon_pid=""
settings_pid=""

remove_user() {
  [ -n "$user" ] || return 0
  local pid
  for pid in $settings_pid $daemon_pid; do "${as_root[@]}" kill "$pid" 2>/dev/null; done
  for _ in $(seq 50); do
    [ -z "$(processes_of_user)" ] && break
    sleep 0.1
  done
  for pid in $(processes_of_user); do "${as_root[@]}" kill -KILL "$pid" 2>/dev/null; done
  "${as_root[@]}" userdel -r "$user" >/dev/null 2>&1 || "${as_root[@]}" userdel "$user" >/dev/null 2>&1 ||
    echo "WARNING: could not remove the test user $user" >&2
  # Its home is in $work: what it wrote there belongs to it, not to us.
  "${as_root[@]}" rm -rf "$work/home"
}
trap 'remove_user; end_work' EXIT

# processes_of_user: the pids of the user's live processes (zombies are ended).
processes_of_user() {
  ps -u "$user" -o pid=,stat= 2>/dev/null | awk '$2 !~ /^Z/ {print $1}'
}

# saver_pids: the user's live quorvellan processes.
saver_pids() {
  ps -u "$user" -o pid=,stat=,comm= 2>/dev/null | awk '$2 !~ /^Z/ && $3 == "quorvellan" {print $1}'
}

# The installation, where the user can read it (the build tree may be under
# a home that others cannot enter).
"$cmake_command" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install into $work/prefix failed"
launcher=$work/prefix/libexec/xscreensaver/quorvellan-xscreensaver
[ -x "$launcher" ] || fail "the install put no launcher at $launcher"
# Under the sanitizers: the caches fontconfig and libdbus keep for the life
# of the process are not the saver's leaks.
cp "$(dirname "$0")/../platform/host/dialog/lsan.supp" "$work/lsan.supp"

if [ "$monitors" -eq 1 ]; then
  start_virtual_display 480 499 "$work"
  [ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
else
  start_two_monitors 750 799 "$work" || fail "no two-monitor desktop (Xephyr +xinerama in an Xvfb) could be started"
fi

# The throwaway user. Xvfb runs without access control, so its clients may
# be anyone's.
for _ in $(seq 20); do
  candidate="qvss$(printf '%05d%04d' "$$" "$RANDOM" | tail -c 9)"
  id "$candidate" >/dev/null 2>&1 && continue
  if "${as_root[@]}" useradd --home-dir "$work/home" --create-home --shell /bin/sh --user-group "$candidate" \
      >"$work/useradd.log" 2>&1; then
    user=$candidate
    break
  fi
done
[ -n "$user" ] || fail "no throwaway user could be made"
# "${as_user[@]}" COMMAND...: runs it as the test user, in a clean environment.
as_user=("${as_root[@]}" runuser -u "$user" -- env -i HOME="$work/home" USER="$user" LOGNAME="$user"
  PATH=/usr/local/bin:/usr/bin:/bin DISPLAY="$DISPLAY" NO_AT_BRIDGE=1 GTK_THEME=Adwaita
  LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0")

# The user's settings: no splash or lock, a time out far away so that only
# -select starts the saver; "one" mode, whose saver the settings program
# previews. Fading stays on, shortened: while it fades back
# in the daemon's graphics process waits for the saver and logs how it
# ended. Three seconds of it: a saver built with the sanitizers, on a loaded
# machine, took longer than one to end, and went unlogged. No programs: of
# its own: the launcher adds itself to the system's list, as a user has it
# add itself.
"${as_root[@]}" tee "$work/home/.xscreensaver" >/dev/null <<EOF
mode:		one
timeout:	1:00:00
cycle:		0:00:00
lock:		False
fade:		True
unfade:		True
fadeSeconds:	0:00:03
splash:		False
dpmsEnabled:	False
EOF
"${as_root[@]}" chown "$user:" "$work/home/.xscreensaver"
"${as_user[@]}" "$launcher" --add-to-xscreensaver >"$work/add.out" 2>"$work/add.err" ||
  fail "quorvellan-xscreensaver --add-to-xscreensaver failed: $(cat "$work/add.err")"
select_command=$(sed -n 's/^To try it now, with the daemon running: //p' "$work/add.out")
position=${select_command#xscreensaver-command -select }
[[ $position =~ ^[0-9]+$ ]] || fail "--add-to-xscreensaver printed no -select N: $(cat "$work/add.out")"
grep -qF "\"Quorvellan\"  $launcher --root" "$work/home/.xscreensaver" ||
  fail "--add-to-xscreensaver put no line for $launcher in ~/.xscreensaver"
# The one the settings program previews (step 3), counted from 0.
printf 'selected:\t%d\n' "$((position - 1))" | "${as_root[@]}" tee -a "$work/home/.xscreensaver" >/dev/null

# wait_for_saver WHAT [COUNT]: COUNT saver processes of the user (one unless
# told; 15 s); sets savers (their pids) and saver (the first).
wait_for_saver() {
  local count=${2:-1}
  savers=""
  for _ in $(seq 150); do
    savers=$(saver_pids)
    [ -n "$savers" ] && [ "$(echo "$savers" | wc -l)" -ge "$count" ] && break
    sleep 0.1
  done
  [ -n "$savers" ] || fail "$1: no quorvellan process of the user appeared"
  sleep 0.5  # one too many would show by now
  savers=$(saver_pids)
  [ "$(echo "$savers" | wc -l)" -eq "$count" ] || fail "$1: not $count savers run: $savers"
  saver=$(echo "$savers" | head -n 1)
}

# check_saver_window WHAT: the saver runs as "quorvellan /p <decimal>" for the
# window its environment names; sets window (the id as a number).
check_saver_window() {
  local named
  named=$("${as_root[@]}" cat "/proc/$saver/environ" | tr '\0' '\n' | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  [ -n "$named" ] || fail "$1: the saver's environment names no XSCREENSAVER_WINDOW"
  window=$((named))
  local arguments
  arguments=$(tr '\0' ' ' <"/proc/$saver/cmdline")
  [ "$arguments" = "quorvellan /p $window " ] ||
    fail "$1: the saver runs as '$arguments', not 'quorvellan /p $window' for XSCREENSAVER_WINDOW=$named"
}

# wait_saver_gone WHAT: no saver process of the user within 10 s; sets gone_ms.
wait_saver_gone() {
  local start now
  start=$(date +%s%N)
  for _ in $(seq 200); do
    [ -z "$(saver_pids)" ] && break
    sleep 0.05
  done
  now=$(date +%s%N)
  [ -z "$(saver_pids)" ] || fail "$1: the saver runs on: $(ps -o pid,stat,args -p "$(saver_pids | head -n 1)")"
  gone_ms=$(((now - start) / 1000000))
}

# The daemon, as the user.
"${as_user[@]}" xscreensaver --verbose >"$work/daemon.log" 2>&1 &
daemon_pid=$!
others+=("$daemon_pid")
for _ in $(seq 150); do
  "${as_user[@]}" xscreensaver-command -time >/dev/null 2>&1 && break
  kill -0 "$daemon_pid" 2>/dev/null || fail "the daemon ended at its start"
  sleep 0.1
done
"${as_user[@]}" xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon does not answer"

# 1. Selected by the number --add-to-xscreensaver printed: the launcher, the
# saver in the daemon's window (one per monitor), the arena (on every monitor).
"${as_user[@]}" xscreensaver-command -select "$position" >"$work/command.log" 2>&1 ||
  fail "xscreensaver-command -select $position failed"
wait_for_saver "selected as number $position" "$monitors"
! grep -i "unparsable\|unrecognized" "$work/daemon.log" || fail "the daemon could not read the ~/.xscreensaver that the launcher wrote"
for saver in $savers; do check_saver_window "activated"; done
if [ "$monitors" -eq 1 ]; then
  found=$(paddles_on_screen)
  [ "$found" = "red green blue yellow" ] || fail "activated: the screen shows the paddle colours '$found'"
else
  for crop in 1920x1080+0+0 1920x1080+1920+0; do
    found=$(paddles_on_screen "$crop")
    [ "$found" = "red green blue yellow" ] || fail "activated: the monitor at $crop shows the paddle colours '$found'"
  done
fi
grep -q "forked \"$launcher --root\"" "$work/daemon.log" || fail "the daemon's log does not show it starting the launcher"

# 2. Deactivated: the daemon stops the saver (SIGTERM) and unblanks.
"${as_user[@]}" xscreensaver-command -deactivate >>"$work/command.log" 2>&1 || fail "xscreensaver-command -deactivate failed"
wait_saver_gone "deactivated"
deactivated_ms=$gone_ms
# The end the daemon asked for: its SIGTERM's. A saver that exits with a code
# instead is one that "exited abnormally" to it.
for saver in $savers; do
  for _ in $(seq 50); do
    grep -q "child pid $saver (.*quorvellan-xscreensaver) " "$work/daemon.log" && break
    sleep 0.1
  done
  ended=$(grep "child pid $saver (.*quorvellan-xscreensaver) " "$work/daemon.log")
  echo "$ended" | grep -q "exited normally with SIGTERM$" ||
    fail "deactivated: the daemon saw the saver $saver end as '${ended:-nothing logged}'"
done
! grep "exited abnormally" "$work/daemon.log" || fail "deactivated: the daemon logged an abnormal end"

# The last frame fades out with the daemon's window (10 s).
for _ in $(seq 20); do
  import -window root "PNG24:$work/after.png" 2>/dev/null
  found=$(python3 "$png_pixels" paddles "$work/after.png")
  [ -z "$found" ] && break
  sleep 0.5
done
[ -z "$found" ] || fail "deactivated: the screen still shows the paddle colours '$found'"

# 3. The settings program's preview: its small window, the same launcher.
"${as_user[@]}" xscreensaver-settings >"$work/settings.log" 2>&1 &
settings_pid=$!
others+=("$settings_pid")
wait_for_saver "the settings' preview"
check_saver_window "the settings' preview"
read -r px py pw ph <<<"$(xwininfo -id "$window" |
  awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
       END {print x, y, w, h}')"
[ -n "$ph" ] && [ "$pw" -lt 1024 ] || fail "the settings' preview window $window is ${pw}x${ph}: not a small pane"
found=$(paddles_on_screen "${pw}x${ph}+${px}+${py}")
[ "$found" = "red green blue yellow" ] || fail "the settings' preview pane shows the paddle colours '$found'"
"${as_root[@]}" kill "$settings_pid"
wait_saver_gone "the settings program's end"
settings_ms=$gone_ms
wait "$settings_pid" 2>/dev/null
settings_pid=""

# 4. The daemon's end leaves nothing of the user running.
"${as_user[@]}" xscreensaver-command -exit >>"$work/command.log" 2>&1 || fail "xscreensaver-command -exit failed"
wait_for_end "$daemon_pid" 10 || fail "the daemon runs on after -exit"
daemon_pid=""
for _ in $(seq 50); do
  [ -z "$(processes_of_user)" ] && break
  sleep 0.1
done
left=$(processes_of_user)
[ -z "$left" ] || fail "processes of the user are left: $(ps -o pid,args -p "$(echo $left | tr ' ' ',')")"

echo "PASS: the daemon ran the installed launcher and showed the arena; deactivated, the saver ended by the daemon's SIGTERM and was gone" \
  "after $deactivated_ms ms; the settings' preview showed it and ended with the settings (${settings_ms} ms); nothing was left"
exit 0
