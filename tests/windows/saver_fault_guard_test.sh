#!/usr/bin/env bash
# The shell's exception guard on the Windows target, under Wine: test builds
# of quorvellan.scr /s (tests/windows/frame_fault) fault with an access
# violation in their 1800th frame, some seconds into the run. The prefix is a
# Windows without a debugger for the run: AeDebug Auto "1" and an empty
# Debugger, with which UnhandledExceptionFilter starts nothing, asks nobody
# and answers EXCEPTION_EXECUTE_HANDLER (Wine's own setting starts winedbg,
# and Auto "0" asks in a message box; both leave the faulted saver waiting).
# With Wine reporting Windows 98 and our PASSWORD.CPL as the verifier, the
# system's screen-saver-running state is on while the saver runs. Each case
# starts with a fresh Wine server, where that state lives.
#   guarded    the guard as it is: the exit code is the exception's,
#              0xC0000005; the running state is off afterwards; the verifier
#              was detached by an orderly exit (ExitProcess behind the
#              returning shell), logging "free"
#   unguarded  the same fault with the guard's filter taken away just before
#              it: Wine's last handler ends the process with 0xC0000005 too,
#              but the running state stays on and the verifier hears nothing
#              of the end. This is what the guarded case is told apart from.
#   NT family  the guarded build with Wine's own version (no verifier, no
#              running state): 0xC0000005.
# The exit code comes from cmd's errorlevel, whole (Wine's own status would
# be its low byte alone). The prefix gets back what it had, however the test ends.
set -uo pipefail
. "$(dirname "$0")/password_test_support.sh"
begin_password_work quorvellan-fault-guard
require_tools winepath

aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
save_registry_value "$aedebug" Auto
save_registry_value "$aedebug" Debugger
set_registry_value "$aedebug" Auto REG_SZ 1
wine reg add "$aedebug" /v Debugger /t REG_SZ /d "" /f >"$work/reg.log" 2>&1 || fail "cannot empty AeDebug's Debugger: $(cat "$work/reg.log")"

use_password 1
install_verifier

# run_faulting BUILD WHAT: frame-fault/BUILD/quorvellan.scr /s under cmd, up
# and drawing, then ended within 60 s; sets $exit_code (8 hex digits).
run_faulting() {
  local folder=$QUORVELLAN_WINDOWS_BIN/frame-fault/$1
  [ -f "$folder/quorvellan.scr" ] || fail "$folder/quorvellan.scr is missing (make windows)"
  wineserver -k >/dev/null 2>&1; wineserver -w; wineserver -p
  rm -f "$log"
  (cd "$folder" && QUORVELLAN_PASSWORD_LOG="Z:${log//\//\\}" \
    exec wine cmd /v:on /c 'quorvellan.scr /s & echo exit=!errorlevel!') >"$work/saver.log" 2>&1 &
  saver_pid=$!
  screen=$(window_named "Screen Saver")
  [ -n "$screen" ] || fail "$2: no saver window"
  screen_changes 10 || fail "$2: the saver draws nothing"
}

wait_for_fault() {
  local line
  wait_for_end "$saver_pid" 60 || fail "$1: the saver still runs a minute after it started (no fault, or something waits on it)"
  wait "$saver_pid"
  saver_pid=""
  line=$(tr -d '\r' <"$work/saver.log" | grep '^exit=') || fail "$1: cmd printed no exit code"
  exit_code=$(printf '%08X' $(( (${line#exit=} + 4294967296) % 4294967296 )))
}

# case        | build     | Wine reports | running while | exit code | running after | verifier log
cases=(
  "guarded    | guarded   | win98        | 1             | C0000005  | 0             | load free"
  "unguarded  | unguarded | win98        | 1             | C0000005  | 1             | load"
  "NT family  | guarded   |              | 0             | C0000005  | 0             | none"
)

for row in "${cases[@]}"; do
  read_row "$row" name build version running_during expected_code running_after expected_log
  report_as "$version"
  run_faulting "$build" "$name"
  expect_running "$name: while the saver runs" "$running_during"
  wait_for_fault "$name"
  [ "$exit_code" = "$expected_code" ] || fail "$name: the saver ended with 0x$exit_code, not 0x$expected_code"
  expect_running "$name: after the fault" "$running_after"
  case $expected_log in
    "load free") expect_log "$name" "load $system_library" free ;;
    load) expect_log "$name" "load $system_library" ;;
    none) expect_log "$name" ;;
  esac
  echo "$name: exit code 0x$exit_code, running state $running_during while running, $running_after after; verifier: $expected_log"
done
