#!/usr/bin/env bash
# quorvellan.scr under Wine with command lines that run nothing: each ends with
# -1 (255) at once and shows no window. Then one that does run: a tab between
# the path and the arguments, and blanks, dashes and slashes before an upper
# case S with a number behind it, start the full-screen saver.
#
# wine quotes an argument that holds a tab, so the lines with tabs go through
# cmd /c, which hands the rest of its line to the program as it stands.
set -uo pipefail
. "$(dirname "$0")/wine_test_support.sh"
begin_wine_work quorvellan-command-line
saver=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr
[ -f "$QUORVELLAN_WINDOWS_BIN/preview-parent.exe" ] || fail "preview-parent.exe is missing (make windows)"
tab=$'\t'
# The bin directory as cmd's current one: the saver by its plain name, so
# that nothing in a line needs quotes.
cd "$QUORVELLAN_WINDOWS_BIN" || fail "no directory $QUORVELLAN_WINDOWS_BIN"

# A live window, so that the handle cases below fail for the grammar's sake.
start_preview_parent parent 64 48
live=$parent_hwnd

# Arguments, one case a line: | "what" | "arguments" |. Blanks inside
# the arguments are part of one command line.
cases="
an unknown letter                           | /x
a letter with no slash                      | x
a digit                                     | /1
a byte of 128 or more (é in the ANSI code page) | /é
a tab before the letter                     | /${tab}s
a dash, then a tab                          | -${tab}p $live
the password change on the NT family        | /a
the password change on the NT family, with a window | -A $live
a preview with no handle                    | /p
a preview with the handle 0                 | /p 0
a preview with a colon before the handle    | /p:$live
a preview with a sign before the handle     | /p -$live
a preview with a tab before the handle      | /p${tab}$live
a preview of a window that does not exist   | /p 99999999
a preview whose handle wraps to 0           | /p 4294967296
l, like p, with no handle                   | /L
"

failures=""
count=0
while IFS='|' read -r what arguments; do
  [ -n "$what" ] || continue
  what=$(sed 's/ *$//' <<<"$what")
  arguments=${arguments# }
  count=$((count + 1))
  # UTF-8 in, so that é reaches the program as the one ANSI byte 0xE9.
  LC_ALL=C.UTF-8 timeout 20 wine cmd /c "quorvellan.scr $arguments" >>"$work/cases.log" 2>&1
  status=$?
  [ "$status" -eq 255 ] || failures="$failures
  $what (\"$arguments\"): status $status"
done <<<"$cases"
[ "$count" -eq 16 ] || fail "the table has $count cases, not 16"
[ -z "$failures" ] || fail "command lines that must end with 255:$failures"
wait_for_window "Screen Saver" 0 >/dev/null && fail "a refused command line left a saver window"
echo "$count refused command lines end with 255"

touch "$work/parent.stop"
expect_exit parent 0 10 "preview-parent"

# The tab after the path is skipped with the blanks; the mode letter may
# follow any run of blanks, dashes and slashes, in upper case, and a number
# behind it is ignored.
start_program saver cmd /c "quorvellan.scr${tab} -/ -S9"
window=$(wait_for_window "Screen Saver" 20) || fail "\"quorvellan.scr<tab> -/ -S9\" started no full-screen saver"
press_keys "$window" a
expect_exit saver 0 10 "\"quorvellan.scr<tab> -/ -S9\" after a key press"

echo "PASS: $count command lines refused with 255, a tab and separators before S start the saver"
