# wine_test_support.sh: sourced by the end-to-end scripts tests/windows/*_test.sh,
# which drive the cross-built Windows programs under Wine on the virtual
# display that scripts/test-windows gives them (WINEPREFIX, DISPLAY,
# QUORVELLAN_WINDOWS_BIN in the environment). Builds on end_to_end.sh
# (require_tools, begin_work, fail, $work, $others).
#
#   begin_wine_work NAME            begin_work, checks the environment and the
#                                   tools; the cleanup steps run at exit
#   at_exit COMMAND                 a cleanup step, run at exit (last added, first
#                                   run) after the started programs are killed
#   windows_path PATH               PATH as the Windows programs name it
#   start_program NAME EXE ARGS...  EXE under Wine in the background; output in
#                                   $work/NAME.log
#   program_ended NAME              0 when it has ended; its status in
#                                   ${program_status[NAME]}
#   expect_exit NAME STATUS SECONDS WHAT
#                                   it ends within SECONDS with STATUS, or fail
#   expect_running NAME WHAT        it has not ended, or fail
#   start_preview_parent NAME ARGS...
#                                   preview-parent.exe (a window of ours, see
#                                   preview_parent/preview_parent.cpp) with ARGS and
#                                   the files $work/NAME.report, .report.children
#                                   and .stop, up with its report; sets
#                                   $parent_hwnd $parent_x $parent_y (its client area)
#   run_program SECONDS EXE ARGS... EXE under Wine in the foreground; its status
#                                   (124 when it was stopped after SECONDS)
#   wait_for_window TITLE SECONDS   prints the X id of the visible top-level window
#                                   titled exactly TITLE; status 1 when none came
#                                   (SECONDS 0: is there one now)
#   window_geometry ID              prints "X Y WIDTH HEIGHT" of an X window
#   press_keys ID KEY...            the keys (xdotool names) typed into that window
#   take_screenshot FILE [WxH+X+Y]  the screen (or that part of it) as a PPM file
#   screen_changing [WxH+X+Y]       0 when two screenshots 0.3 s apart differ (a
#                                   program is drawing there)
#   colour_counts FILE [RRGGBB...]  prints "red N", "green N", "blue N",
#                                   "yellow N" and "RRGGBB N" for each exact colour
#   registry_value KEY NAME         prints "TYPE DATA" of a value (REG_BINARY data
#                                   as upper-case hex digits); status 1 when absent
#   keep_registry_value KEY NAME    at exit the value is put back as it is now
#                                   (removed when absent, the key too when absent)
# Exit codes of Windows programs arrive modulo 256: -1 is 255.
# With no window manager on the display, Wine waits about 2 s for one to
# withdraw a window it hides, so a closing window stays on the screen, its
# process running, that long: allow for it in the time bounds.
. "$(dirname "${BASH_SOURCE[0]}")/../support/end_to_end.sh"

declare -A program_pids=() program_status=()
cleanup_steps=()

begin_wine_work() {
  local variable
  for variable in WINEPREFIX DISPLAY QUORVELLAN_WINDOWS_BIN; do
    [ -n "${!variable:-}" ] || { echo "FAIL: $variable is not set (run through scripts/test-windows)"; exit 1; }
  done
  require_tools wine winepath xdotool xwininfo import python3
  begin_work "$1"
  trap end_wine_work EXIT
}

at_exit() { cleanup_steps+=("$1"); }

# The programs first, so that none writes behind a cleanup step's back.
end_wine_work() {
  local name pid i
  for name in "${!program_pids[@]}"; do
    pid=${program_pids[$name]}
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  for ((i = ${#cleanup_steps[@]} - 1; i >= 0; i--)); do eval "${cleanup_steps[i]}"; done
  end_work
}

windows_path() { winepath -w "$1" 2>/dev/null; }

start_program() {
  local name=$1
  shift
  wine "$@" >"$work/$name.log" 2>&1 &
  program_pids[$name]=$!
  unset "program_status[$name]"
}

program_ended() {
  local name=$1 pid=${program_pids[$1]}
  [ -n "${program_status[$name]:-}" ] && return 0
  kill -0 "$pid" 2>/dev/null && return 1
  wait "$pid"
  program_status[$name]=$?
  return 0
}

expect_exit() {
  local name=$1 status=$2 seconds=$3 what=$4 i
  for ((i = 0; i < seconds * 10; i++)); do
    program_ended "$name" && break
    sleep 0.1
  done
  program_ended "$name" || fail "$what: $name is still running after $seconds s"
  [ "${program_status[$name]}" -eq "$status" ] ||
    fail "$what: $name ended with status ${program_status[$name]}, not $status"
}

expect_running() {
  program_ended "$1" && fail "$2: $1 ended with status ${program_status[$1]}"
  return 0
}

start_preview_parent() {
  local name=$1 folder
  shift
  folder=$(windows_path "$work") || fail "winepath cannot name $work"
  start_program "$name" "$QUORVELLAN_WINDOWS_BIN/preview-parent.exe" "$@" "$folder\\$name.report" "$folder\\$name.stop"
  for _ in $(seq 200); do
    if [ -s "$work/$name.report" ]; then
      read -r parent_hwnd parent_x parent_y _ _ <"$work/$name.report"
      return 0
    fi
    program_ended "$name" && fail "$name ended with ${program_status[$name]} before its report: $(cat "$work/$name.log")"
    sleep 0.1
  done
  fail "$name wrote no report in 20 s"
}

run_program() {
  local seconds=$1
  shift
  timeout "$seconds" wine "$@" >>"$work/run_program.log" 2>&1
}

# By name, exactly: xdotool takes the name as a pattern.
wait_for_window() {
  local title=$1 seconds=$2 id i pattern
  pattern="^$(printf '%s' "$title" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
  for ((i = 0; ; i++)); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ "$i" -lt $((seconds * 10)) ] || return 1
    sleep 0.1
  done
}

# With no window manager nobody gives a Wine window the X keyboard focus,
# and keys typed while the focus is elsewhere reach no Windows program: the
# window is focused first.
press_keys() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null || fail "the X window $id cannot take the keyboard focus"
  xdotool key --clearmodifiers "$@"
}

window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

take_screenshot() {
  if [ $# -eq 2 ]; then
    import -window root -crop "$2" +repage -depth 8 "ppm:$1" 2>>"$work/import.log"
  else
    import -window root -depth 8 "ppm:$1" 2>>"$work/import.log"
  fi
}

screen_changing() {
  take_screenshot "$work/before.ppm" "$@" || fail "no screenshot"
  sleep 0.3
  take_screenshot "$work/after.ppm" "$@" || fail "no screenshot"
  ! cmp -s "$work/before.ppm" "$work/after.ppm"
}

# The four paddle colours are those of their lights, which tint the paddles
# and pools on the floor: a pixel counts as one of them when its one or two
# bright channels are above 96 of 255 and the others below a quarter of the
# dimmest bright one. Shading and the other lights mix the colours
# elsewhere, so only such clear pixels are counted.
colour_counts() {
  python3 - "$@" <<'PY'
import re, sys
path, exact = sys.argv[1], [c.lower() for c in sys.argv[2:]]
data = open(path, "rb").read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
if not header or header.group(3) != b"255":
    sys.exit(f"colour_counts: {path} is not an 8-bit PPM image")
pixels = memoryview(data)[header.end():]
counts = dict.fromkeys(("red", "green", "blue", "yellow"), 0)
wanted = {bytes.fromhex(c): c for c in exact}
exact_counts = dict.fromkeys(exact, 0)
for i in range(0, len(pixels) - 2, 3):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    if r > 96 and g < r // 4 and b < r // 4:
        counts["red"] += 1
    elif g > 96 and r < g // 4 and b < g // 4:
        counts["green"] += 1
    elif b > 96 and r < b // 4 and g < b // 4:
        counts["blue"] += 1
    elif r > 96 and g > 96 and b < min(r, g) // 4:
        counts["yellow"] += 1
    if wanted:
        c = wanted.get(bytes(pixels[i:i + 3]))
        if c:
            exact_counts[c] += 1
for name, n in list(counts.items()) + list(exact_counts.items()):
    print(name, n)
PY
}

# `wine reg query` prints the value as "    NAME    TYPE    DATA" under its
# key, four blanks apart.
registry_value() {
  local line
  line=$(wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -F '    ' -v name="$2" '$2 == name && $3 ~ /^REG_/ {print $3, $4; found = 1} END {exit !found}') || return 1
  echo "$line"
}

keep_registry_value() {
  local key=$1 name=$2 before
  if before=$(registry_value "$key" "$name"); then
    at_exit "wine reg add '$key' /v '$name' /t ${before%% *} /d '${before#* }' /f >/dev/null 2>&1"
  elif wine reg query "$key" >/dev/null 2>&1; then
    at_exit "wine reg delete '$key' /v '$name' /f >/dev/null 2>&1"
  else
    at_exit "wine reg delete '$key' /f >/dev/null 2>&1"
  fi
}
