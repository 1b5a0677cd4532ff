#!/usr/bin/env bash
# logind_power_end_to_end.sh QUORVELLAN HELPER STAND_IN PNG_PIXELS: suspend and
# resume reaching the saver, on a virtual X server and a private D-Bus daemon
# of its own that the saver takes for the system bus (DBUS_SYSTEM_BUS_ADDRESS),
# with logind_stand_in owning logind's name there:
#   1. a preview and a full-screen saver, both subscribed to PrepareForSleep
#      from org.freedesktop.login1 alone; the same signal from a client
#      without that name (broadcast, and sent straight to each connection)
#      ends neither; logind's PrepareForSleep(true) ends the full-screen saver
#      with 0 at once, and the preview runs on, through the resume too, until
#      its parent window ends;
#   2. a resume alone (PrepareForSleep(false)) ends a full-screen saver too;
#   3. no system bus (nothing at the address, an address that is no address,
#      a socket that accepts and never answers): the saver starts, draws,
#      ends on a key with 0 and writes nothing on stderr.
# Exit 77 (skipped) when Xvfb, xdotool or dbus-daemon is missing.
set -u

saver=$1
helper=$2
stand_in=$3
png_pixels=$4
. "$(dirname "$0")/../../../support/end_to_end.sh"
require_tools Xvfb xdotool xwininfo import python3
command -v dbus-daemon >/dev/null 2>&1 || { echo "SKIP: dbus-daemon is not installed"; exit 77; }

begin_work quorvellan-power

start_virtual_display 600 639 "$work"
[ -n "$xvfb_pid" ] || fail "no virtual X server could be started"
saver_environment  # the built-in options, whatever the user running the test chose

# The private bus: anyone may own any name and send to anyone, as on a
# system bus whose policy lets local clients send signals; only the stand-in
# takes logind's name. The statistics interface answers its owner, which the
# stand-in asks for the match rules.
cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=1 >"$work/bus-address.log" 2>"$work/bus.err" &
others+=("$!")
for _ in $(seq 100); do
  [ -s "$work/bus-address.log" ] && break
  sleep 0.1
done
bus=$(head -n 1 "$work/bus-address.log")
[ -n "$bus" ] || fail "the private bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS=$bus

# The stand-in for logind, fed through a pipe that stays open.
mkfifo "$work/logind.in"
"$stand_in" owner <"$work/logind.in" >"$work/logind.log" 2>"$work/logind.err" &
others+=("$!")
exec 3>"$work/logind.in"
for _ in $(seq 100); do
  grep -q '^owner :' "$work/logind.log" && break
  sleep 0.1
done
grep -q '^owner :' "$work/logind.log" || fail "the stand-in did not take logind's name"

# logind STATE: the stand-in emits PrepareForSleep (sleep: true, wake: false).
logind() {
  local before
  before=$(grep -c "^sent $1\$" "$work/logind.log")
  echo "$1" >&3
  for _ in $(seq 100); do
    [ "$(grep -c "^sent $1\$" "$work/logind.log")" -gt "$before" ] && return 0
    sleep 0.1
  done
  fail "the stand-in did not send PrepareForSleep ($1)"
}

# impostor STATE: the same signal from a client that does not own the name.
impostor() {
  "$stand_in" impostor "$1" >"$work/impostor.log" 2>"$work/impostor.err" || fail "the impostor failed"
  local sent
  sent=$(sed -n 's/^sent to \([0-9]*\) connections$/\1/p' "$work/impostor.log")
  [ "${sent:-0}" -ge "$2" ] || fail "the impostor reached ${sent:-no} connections, not $2 or more"
}

# subscribed COUNT: COUNT connections listen for PrepareForSleep, each from
# logind's name alone.
subscribed() {
  "$stand_in" subscribers "$1" >"$work/rules.log" 2>"$work/rules.err" || fail "subscriptions: $(cat "$work/rules.err")"
  local rule part
  while read -r rule; do
    for part in "type='signal'" "sender='org.freedesktop.login1'" "interface='org.freedesktop.login1.Manager'" \
      "path='/org/freedesktop/login1'"; do
      case $rule in
        *"$part"*) ;;
        *) fail "a subscription to PrepareForSleep without $part: $rule" ;;
      esac
    done
  done <"$work/rules.log"
}

# still_running PID WHAT: not ended a second after what must not end it.
still_running() {
  sleep 1
  kill -0 "$1" 2>/dev/null || fail "$2: quorvellan ended"
}

# no_errors FILE WHAT: the saver wrote nothing on stderr.
no_errors() {
  [ ! -s "$1" ] || fail "$2: quorvellan wrote on stderr: $(head -c 2000 "$1")"
}

# start_saver NAME: /s, drawing; sets saver_pid. stderr goes to $work/NAME.err.
start_saver() {
  "$saver" /s >"$work/$1.log" 2>"$work/$1.err" &
  saver_pid=$!
  others+=("$saver_pid")
  local found
  found=$(paddles_on_screen)
  [ "$found" = "red green blue yellow" ] || fail "$1: the screen shows the paddle colours '$found'"
}

# 1. Preview and full screen together; the impostor, then logind.
test_sleep_with_preview() {
  start_parent_window "$helper"
  "$saver" /p "$((parent))" >"$work/preview.log" 2>"$work/preview.err" &
  local preview_pid=$!
  others+=("$preview_pid")
  local found
  found=$(paddles_on_screen 400x300+50+50)
  [ "$found" = "red green blue yellow" ] || fail "preview: the parent window shows the paddle colours '$found'"
  start_saver full-screen
  subscribed 2

  impostor sleep 3  # the stand-in, the preview and the full-screen saver
  still_running "$saver_pid" "full screen after an impostor's PrepareForSleep(true)"
  kill -0 "$preview_pid" 2>/dev/null || fail "the preview ended after an impostor's PrepareForSleep(true)"

  logind sleep
  expect_end "$saver_pid" 3 0 "full screen after PrepareForSleep(true): quorvellan"
  still_running "$preview_pid" "the preview after PrepareForSleep(true)"
  logind wake
  still_running "$preview_pid" "the preview after PrepareForSleep(false)"

  kill "$helper_pid"
  expect_end "$preview_pid" 10 0 "the preview after its parent's end: quorvellan"
  no_errors "$work/full-screen.err" "full screen ended by a suspend"
  no_errors "$work/preview.err" "the preview"
}

# 2. A resume alone: Windows sends its broadcast too, and any broadcast ends the saver.
test_wake() {
  start_saver wake
  subscribed 1
  logind wake
  expect_end "$saver_pid" 3 0 "full screen after PrepareForSleep(false): quorvellan"
  no_errors "$work/wake.err" "full screen ended by a resume"
}

# 3. No system bus to be had.
test_without_a_bus() {
  # A socket that takes connections and never says a word, so the
  # authentication waits for ever: the saver must not wait with it.
  python3 - "$work/silent-bus" >"$work/silent-bus.log" 2>&1 <<'PY' &
import os, signal, socket, sys
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(sys.argv[1])
listener.listen(8)
print("listening", flush=True)
held = []
while True:
    held.append(listener.accept()[0])
PY
  others+=("$!")
  for _ in $(seq 100); do
    grep -q listening "$work/silent-bus.log" && break
    sleep 0.1
  done
  grep -q listening "$work/silent-bus.log" || fail "the silent bus did not start"

  local address name round=0
  for address in "unix:path=$work/no-bus" "no address at all" "unix:path=$work/silent-bus"; do
    round=$((round + 1))
    name=no-bus-$round
    export DBUS_SYSTEM_BUS_ADDRESS=$address
    start_saver "$name"
    still_running "$saver_pid" "full screen with the system bus at '$address'"
    xdotool key a
    expect_end "$saver_pid" 10 0 "full screen with the system bus at '$address', after a key press: quorvellan"
    no_errors "$work/$name.err" "the system bus at '$address'"
  done
}

test_sleep_with_preview
test_wake
test_without_a_bus

echo "PASS: suspend ends the full-screen saver and not the preview, only from logind's name; a resume ends it too; without a bus the saver runs and says nothing"
exit 0
