#!/usr/bin/env bash
# quorvellan.scr /p <hwnd> under Wine, inside a window of our own
# (preview-parent.exe, magenta, 320 x 240, another process as the system's
# display settings are):
#   - the preview is a child window of class "WindowsScreenSaverClass",
#     caption "Preview", style WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, filling
#     the parent's client area;
#   - it draws the arena there: the paddle colours, no magenta left. Only where
#     the system shows another process's child window at all, which a probe
#     (a green child window of a second preview-parent) tells first;
#   - a click and a key over it do not end it;
#   - once the parent window is destroyed it ends with 0 within 5 s;
#   - /p with that parent's handle afterwards, a window that is gone: -1 (255).
set -uo pipefail
. "$(dirname "$0")/wine_test_support.sh"
begin_wine_work quorvellan-preview
saver=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr
[ -f "$QUORVELLAN_WINDOWS_BIN/preview-parent.exe" ] || fail "preview-parent.exe is missing (make windows)"
width=320 height=240
area=$((width * height))

# count_in_parent COLOUR: pixels of that exact colour in the parent's client area.
count_in_parent() {
  take_screenshot "$work/parent.ppm" "${width}x${height}+$left+$top" || fail "no screenshot"
  colour_counts "$work/parent.ppm" "$1" | awk -v c="$1" '$1 == c {print $2}'
}

start_preview_parent parent "$width" "$height"
parent=$parent_hwnd left=$parent_x top=$parent_y
magenta=$(count_in_parent ff00ff)
[ "$magenta" -eq "$area" ] || fail "the parent window shows $magenta magenta pixels of $area before any preview"

# The probe: a child window of the parent made by another process.
start_preview_parent probe --child-of "$parent" --colour 00ff00 "$((width / 2))" "$((height / 2))"
green=$(count_in_parent 00ff00)
touch "$work/probe.stop"
expect_exit probe 0 10 "the probe window"
if [ "$green" -ge $((area / 4 * 9 / 10)) ]; then
  foreign_children_shown=1
else
  foreign_children_shown=0
  echo "NOTE: this system shows no drawing of another process's child window (the probe's green: $green of $((area / 4)) pixels);" \
    "the preview's drawing is not looked at, its window and its end are"
fi

start_program preview "$saver" /p "$parent"
# Visible only once its creation is through, which sets up the device.
expected=$(printf 'WindowsScreenSaverClass\tPreview\t0 0 %d %d\t52000000\tother' "$width" "$height")
preview=""
for _ in $(seq 200); do
  preview=$(awk -F '\t' '$1 == "WindowsScreenSaverClass"' "$work/parent.report.children")
  [ "$preview" = "$expected" ] && break
  program_ended preview && fail "the preview ended with ${program_status[preview]} before its window was shown"
  sleep 0.1
done
[ "$preview" = "$expected" ] || fail "in 20 s no preview window \"$expected\" in the parent (children: $(cat "$work/parent.report.children"))"
[ "$(wc -l <"$work/parent.report.children")" -eq 1 ] || fail "the parent has other children: $(cat "$work/parent.report.children")"

if [ "$foreign_children_shown" -eq 1 ]; then
  shown=""
  for _ in $(seq 30); do
    take_screenshot "$work/parent.ppm" "${width}x${height}+$left+$top" || fail "no screenshot"
    counts=$(colour_counts "$work/parent.ppm" ff00ff)
    shown=$(awk '$1 != "ff00ff" && $2 >= 20 {printf "%s ", $1} $1 == "ff00ff" && $2 < '$((area / 100))' {printf "no-magenta"}' <<<"$counts")
    [ "$shown" = "red green blue yellow no-magenta" ] && break
    sleep 0.5
  done
  [ "$shown" = "red green blue yellow no-magenta" ] || fail "the preview area does not show the arena (pixels:" $counts")"
fi

# Input over the preview: a preview is never ended by it.
xdotool mousemove "$((left + width / 2))" "$((top + height / 2))" click 1
press_keys "$(wait_for_window "Preview parent" 5)" a
sleep 1
expect_running preview "the preview after a click and a key"
[ "$(awk -F '\t' '$1 == "WindowsScreenSaverClass"' "$work/parent.report.children")" = "$expected" ] ||
  fail "after a click and a key the parent's children are: $(cat "$work/parent.report.children")"

touch "$work/parent.stop"
stopped=$EPOCHREALTIME
expect_exit preview 0 5 "the preview after its parent window's end"
ended=$EPOCHREALTIME
expect_exit parent 0 5 "the parent program"
echo "the preview ended $(awk -v a="$stopped" -v b="$ended" 'BEGIN {printf "%.1f", b - a}') s after the parent was told to go"

run_program 20 "$saver" /p "$parent"
status=$?
[ "$status" -eq 255 ] || fail "/p with the handle of a destroyed window ended with $status, not 255"

echo "PASS: /p makes its window inside ours$([ "$foreign_children_shown" -eq 1 ] && echo " and draws the arena there"), ignores input, ends with 0 when the window goes; a dead handle gives 255"
