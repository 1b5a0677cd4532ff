# password_test_support.sh: sourced by the password_*_test.sh scripts, which
# run quorvellan.scr /s under Wine with our own PASSWORD.CPL
# (tests/windows/password: it answers as scripted and logs every load and
# call). The prefix is shared with the other scripts: everything set here is
# put back as it was when the script ends, however it ends.
#   begin_password_work NAME  checks the tools and the environment, $work as in end_to_end.sh
#   report_as VERSION         Wine tells quorvellan.scr it runs on VERSION ("win98"); "" for the default (NT)
#   use_password VALUE        HKCU\Control Panel\Desktop ScreenSaveUsePassword (REG_DWORD); "" for none
#   install_verifier          our PASSWORD.CPL in the prefix's system directory
#   remove_verifier           none there
#   plant_saver               $saver_dir: a folder of its own with quorvellan.scr and a PASSWORD.CPL beside it
#   expect_family win95|nt    /a shows which family of Windows the saver sees
#   start_saver ANSWERS       /s from $saver_dir with the verifier's answers (see scripted_verifier.cpp);
#                             up and drawing: sets saver_pid and screen
#   press_key                 a key press on the saver window
#   wait_exit STATUS WHAT     the saver ends within 15 s with that status
#   wait_for_log LINES WHAT   the verifier's log reaches LINES lines within 10 s
#   expect_log WHAT LINE...   the verifier's log is exactly these lines (none: empty or absent)
#   still_drawing WHAT        the saver still runs and its screen still changes
#   expect_running WHAT 0|1   the system's screen-saver-running state, as another process sees it
#   post_close WHAT           another process posts WM_CLOSE to the saver window
#   ask_autoplay              another process asks the saver "QueryCancelAutoPlay"; prints the answer
#   window_named CAPTION      the X id of the saver's window with that caption, once it exists (10 s)
#   read_row ROW NAME...      the fields of a table row "a | b | ..." into the variables NAME..., padding off
#   ${asked_once[@]}          the verifier's log of a run that loaded the system directory's verifier
#                             and asked it once, accepted
# Needs WINEPREFIX, DISPLAY (a server at 1024x768) and QUORVELLAN_WINDOWS_BIN,
# as scripts/test-windows sets them.
. "$(dirname "${BASH_SOURCE[0]}")/../support/end_to_end.sh"

app_key='HKCU\Software\Wine\AppDefaults\quorvellan.scr'
desktop_key='HKCU\Control Panel\Desktop'
# Where the saver's GetSystemDirectoryA points in a 32-bit prefix, whatever
# version Wine reports: the load line of the log shows it.
system_library='C:\windows\system32\PASSWORD.CPL'
asked_once=("load $system_library" "verify 1 WindowsScreenSaverClass running=1 -> 1" "free")

begin_password_work() {
  require_tools wine wineserver xdotool xwininfo import cmp
  begin_work "$1"
  local variable
  for variable in WINEPREFIX DISPLAY QUORVELLAN_WINDOWS_BIN; do
    [ -n "${!variable:-}" ] || fail "$variable is not set (scripts/test-windows sets it)"
  done
  verifier=$QUORVELLAN_WINDOWS_BIN/password/PASSWORD.CPL
  [ -f "$verifier" ] || fail "$verifier is missing (make windows)"
  [ -f "$QUORVELLAN_WINDOWS_BIN/quorvellan.scr" ] || fail "quorvellan.scr is missing (make windows)"
  [ -d "$WINEPREFIX/drive_c/windows/system32" ] || fail "$WINEPREFIX is not a made Wine prefix"
  [ "$(readlink "$WINEPREFIX/dosdevices/z:")" = / ] || fail "drive Z: of the prefix is not the root directory"
  local system_dir=$WINEPREFIX/drive_c/windows/system32 existing
  system_copy=$system_dir/PASSWORD.CPL
  saver_pid=""
  saver_dir=$QUORVELLAN_WINDOWS_BIN
  log=$work/verifier.txt
  restore=()
  trap 'end_password_work' EXIT
  save_registry_value "$app_key" Version
  save_registry_value "$desktop_key" ScreenSaveUsePassword
  # Somebody else's, in any case of letters (the system finds every one):
  # aside for the run, back at the end, after ours is gone.
  existing=$(find "$system_dir" -maxdepth 1 -iname PASSWORD.CPL -print -quit)
  if [ -n "$existing" ]; then
    mv "$existing" "$work/system-PASSWORD.CPL" || fail "cannot move $existing aside"
    restore+=("$(printf '%q ' mv "$work/system-PASSWORD.CPL" "$existing")")
  fi
  restore+=("$(printf '%q ' rm -f "$system_copy")")
}

# The saver first (it holds the library), then the prefix in the reverse
# order of the changes, then $work.
end_password_work() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null && wait "$saver_pid" 2>/dev/null
  local i
  for ((i = ${#restore[@]} - 1; i >= 0; i--)); do eval "${restore[i]}" >/dev/null 2>&1; done
  end_work
}

# save_registry_value KEY NAME: the value's type and data now, to be put back
# at the end; a value (or key) that was not there is deleted then.
save_registry_value() {
  local key=$1 name=$2 line type data
  line=$(wine reg query "$key" /v "$name" 2>/dev/null | tr -d '\r' | awk -v name="$name" '$1 == name')
  if [ -z "$line" ]; then
    if wine reg query "$key" >/dev/null 2>&1; then
      restore+=("$(printf '%q ' wine reg delete "$key" /v "$name" /f)")
    else
      restore+=("$(printf '%q ' wine reg delete "$key" /f)")
    fi
    return
  fi
  type=$(awk '{print $2}' <<<"$line")
  data=$(sed -E 's/^ *[^ ]+ +[^ ]+ *//' <<<"$line")
  restore+=("$(printf '%q ' wine reg add "$key" /v "$name" /t "$type" /d "$data" /f)")
}

set_registry_value() {  # KEY NAME TYPE DATA; DATA "" deletes the value
  if [ -n "$4" ]; then
    wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >"$work/reg.log" 2>&1 || fail "cannot set $1 $2: $(cat "$work/reg.log")"
  else
    wine reg delete "$1" /v "$2" /f >/dev/null 2>&1
  fi
}

report_as() { set_registry_value "$app_key" Version REG_SZ "$1"; }
use_password() { set_registry_value "$desktop_key" ScreenSaveUsePassword REG_DWORD "$1"; }

install_verifier() { cp "$verifier" "$system_copy" || fail "cannot install $system_copy"; }
remove_verifier() { rm -f "$system_copy"; }

plant_saver() {
  saver_dir=$work/saver
  mkdir -p "$saver_dir"
  cp "$QUORVELLAN_WINDOWS_BIN/quorvellan.scr" "$verifier" "$saver_dir/" || fail "cannot plant the saver and a PASSWORD.CPL"
}

# The change-password mode answers by the family the saver sees: 0 on the
# Windows 95 family, -1 (255) on the NT family.
expect_family() {
  local expected=$1 status
  case $expected in
    win95) expected=0 ;;
    nt) expected=255 ;;
  esac
  (cd "$saver_dir" && timeout 30 wine ./quorvellan.scr /a >"$work/change-password.log" 2>&1)
  status=$?
  [ "$status" -eq "$expected" ] || fail "quorvellan.scr /a ended with $status, not $expected: Wine does not report the $1 family to it"
}

window_named() { window_in_tree "$1" quorvellan.scr; }

# screen_changes TRIES: two screenshots half a second apart differ (frames
# are drawn); up to TRIES times.
screen_changes() {
  for _ in $(seq "$1"); do
    import -window root -depth 8 "RGB:$work/before.rgb" 2>/dev/null
    sleep 0.5
    import -window root -depth 8 "RGB:$work/after.rgb" 2>/dev/null
    [ -s "$work/before.rgb" ] && ! cmp -s "$work/before.rgb" "$work/after.rgb" && return 0
  done
  return 1
}

start_saver() {
  rm -f "$log"
  QUORVELLAN_PASSWORD_LOG="Z:${log//\//\\}" QUORVELLAN_PASSWORD_ANSWERS=$1 \
    bash -c 'cd "$1" && exec wine ./quorvellan.scr /s' start "$saver_dir" >"$work/saver.log" 2>&1 &
  saver_pid=$!
  screen=$(window_named "Screen Saver")
  [ -n "$screen" ] || fail "no saver window"
  screen_changes 20 || fail "the saver draws nothing"  # the first frames may take a while
}

press_key() {
  xdotool windowfocus --sync "$screen" 2>/dev/null || true
  xdotool key a
}

wait_exit() {
  wait_for_end "$saver_pid" 15 || fail "$2: the saver is still running"
  wait "$saver_pid"
  local status=$?
  saver_pid=""  # gone: nothing for the cleanup to stop
  [ "$status" -eq "$1" ] || fail "$2: the saver ended with status $status, not $1"
}

log_lines() { [ -f "$log" ] && tr -d '\r' <"$log" || true; }

wait_for_log() {
  for _ in $(seq 100); do
    [ "$(log_lines | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: the verifier's log has $(log_lines | wc -l) lines, not $1: $(log_lines)"
}

expect_log() {
  local what=$1 expected=""
  shift
  [ $# -gt 0 ] && expected=$(printf '%s\n' "$@")
  [ "$(log_lines)" = "$expected" ] || fail "$what: the verifier's log is
$(log_lines)
--- not
$expected"
}

# The one check that must wait a fixed time: half a second passes, what the
# saver draws still moves, and it runs on.
still_drawing() {
  sleep 0.5
  screen_changes 2 || fail "$1: the screen no longer changes"
  kill -0 "$saver_pid" 2>/dev/null || fail "$1: the saver ended"
}

# from_outside ENTRY: runs one of our PASSWORD.CPL's rundll32 entries in a
# process of its own and prints what it logged (its load and free lines off).
from_outside() {
  rm -f "$work/outside.txt"
  QUORVELLAN_PASSWORD_LOG="Z:${work//\//\\}\\outside.txt" \
    wine rundll32 "Z:${verifier//\//\\}",$1 >"$work/rundll32.log" 2>&1
  tr -d '\r' <"$work/outside.txt" 2>/dev/null | grep -v -e '^load ' -e '^free$'
}

# What the system holds, not what the saver thinks it set.
expect_running() {
  local seen
  seen=$(from_outside RecordScreenSaverRunning)
  [ "$seen" = "running=$2" ] || fail "$1: the screen-saver-running state is '$seen', not running=$2"
}

# A close request from another program.
post_close() {
  [ "$(from_outside PostCloseToSaver)" = "close posted=1" ] || fail "$1: no close could be posted to the saver window"
}

# The shell's question before AutoPlay, from another process.
ask_autoplay() { from_outside AskCancelAutoPlay | sed -n 's/^autoplay answer=//p'; }

read_row() {
  local row=$1 field
  shift
  IFS='|' read -r "$@" <<<"$row"
  for field in "$@"; do read -r "$field" <<<"${!field}"; done
}
