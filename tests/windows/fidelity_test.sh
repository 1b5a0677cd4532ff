#!/usr/bin/env bash
# Our software device draws the saver's frames as Direct3D 7 does. The
# cross-built quorvellan.scr runs full screen under Wine (on this display its
# device ladder takes the HAL device, Wine's Direct3D on Mesa, at the
# desktop's 1024x768x32), with 50 balls and the static camera set through its
# registry options. Two screenshots a moment apart are compared with the
# host's frames 1..N, rendered by the same saver code on our software device
# in the same mode (quorvellan-match --software), and each screenshot's
# nearest frame must be a clear match that differs only as much as two
# conforming rasterizers may.
#
# Where the measured difference comes from (mean 0.007-0.011 over all
# channels, p99 and p99.9 of the per-pixel largest channel difference 1,
# 30-70 pixels more than 16 apart, over a dozen runs):
#   - one step of rounding on about 1.5 % of the lit floor, along contours of
#     the lights' gradients: Mesa interpolates the vertex colours in
#     perspective, we linearly on the screen;
#   - single pixels along the silhouettes of balls, paddles and the floor,
#     which a triangle or its neighbour (or the black background) takes: we
#     snap vertices to 1/16 pixel, Mesa to 1/256, so a centre lying within
#     1/16 pixel of an edge may fall on the other side.
# Both are rasterizer choices that Direct3D 7 leaves open; a trial build
# with 1/256-pixel vertices and perspective-correct colours came within
# mean 0.001 and a largest difference of 2 (one pixel 14) of Wine's frames.
# The bounds below leave room for the two (the mean and the count over 16
# about five times the largest measured, the percentiles at one and two
# rounding steps) and no more: a half-pixel shift of the image gives p99.9 81 and
# 2,700 pixels over 16, lights 2 % too bright give mean 0.29 and p99 4.
set -uo pipefail
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools wine xdotool import convert
begin_work quorvellan-fidelity

# Bounds, from the figures above.
mean_bound=0.05     # measured up to 0.011
p99_bound=1         # measured 1: one rounding step
p999_bound=2        # measured 1
over16_bound=400    # measured up to 71 silhouette pixels (0.01 % of the screen)
distinct_ratio=5    # measured: the neighbouring frames differ 50 to 300 times more (balls and paddles move)
min_lit=200000      # the arena covers about 415,000 pixels: a dark screen is no match

frames=600  # searched; the screenshots come at about frame 10-200
match=$QUORVELLAN_HOST_BIN/quorvellan-match
scr=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr
[ -x "$match" ] || fail "$match is missing (make build)"
[ -f "$scr" ] || fail "$scr is missing (make windows)"

# The saver's options: desktop mode, hardware first, 50 balls, static view.
# Whatever value was there before comes back at exit.
key='HKCU\Control Panel\Desktop\ScreenSaver.Zibe'
options=00000000010000000000803F3200000001000000
previous=$(wine reg query "$key" /v Options 2>/dev/null | tr -d '\r' | awk '$1 == "Options" {print $3}')
key_existed=0
wine reg query "$key" >/dev/null 2>&1 && key_existed=1
restore_options() {
  if [ -n "$previous" ]; then
    wine reg add "$key" /v Options /t REG_BINARY /d "$previous" /f >/dev/null 2>&1
  elif [ "$key_existed" = 1 ]; then
    wine reg delete "$key" /v Options /f >/dev/null 2>&1
  else
    wine reg delete "$key" /f >/dev/null 2>&1
  fi
}
trap 'restore_options; end_work' EXIT
wine reg add "$key" /v Options /t REG_BINARY /d "$options" /f >"$work/reg.log" 2>&1 || fail "could not set the options"

wine "$scr" /s >"$work/saver.log" 2>&1 &
saver=$!
others+=("$saver")

# Wait for the arena: a screen that is more than a little lit.
drawn=0
for _ in $(seq 100); do
  import -window root "$work/probe.png" 2>>"$work/import.log" &&
    lit=$(convert "$work/probe.png" -format '%[fx:mean>0.02]' info: 2>>"$work/import.log") && [ "$lit" = 1 ] &&
    drawn=1 && break
  kill -0 "$saver" 2>/dev/null || fail "the saver ended before it drew"
  sleep 0.2
done
[ "$drawn" = 1 ] || fail "the saver drew nothing within 20 s"
import -window root "$work/shot1.png" || fail "could not take the first screenshot"
sleep 0.5
import -window root "$work/shot2.png" || fail "could not take the second screenshot"
xdotool key a
for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done

"$match" --shot "$work/shot1.png" --shot "$work/shot2.png" --balls 50 --view static --software --frames "$frames" \
  --out "$work/match" >"$work/match.txt" 2>"$work/match.err" || fail "quorvellan-match exited with $?"
cat "$work/match.txt"

# field LINE NAME: the value of NAME=... in a line of quorvellan-match.
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
problems=()
check() {  # check LABEL EXPRESSION-FOR-AWK: notes the label when the expression is false
  awk "BEGIN { exit !($2) }" || problems+=("$1")
}

last_frame=0
n=0
while read -r line; do
  n=$((n + 1))
  frame=$(field "$line" frame) mean=$(field "$line" mean) p99=$(field "$line" p99) p999=$(field "$line" p999)
  over16=$(field "$line" over16) lit=$(field "$line" lit_pixels) before=$(field "$line" before) after=$(field "$line" after)
  label="screenshot $n (frame $frame)"
  check "$label: the nearest frame is the first or the last searched, so the screenshot's frame may not be in 1..$frames" \
    "$frame > 1 && $frame < $frames"
  check "$label: not later than the screenshot before it (frame $last_frame)" "$frame > $last_frame"
  check "$label: only $lit lit pixels; the arena is not on the screen" "$lit >= $min_lit"
  check "$label: frames $((frame - 1)) and $((frame + 1)) ($before, $after) are not $distinct_ratio times further than $mean" \
    "$before >= $distinct_ratio * $mean && $after >= $distinct_ratio * $mean"
  check "$label: mean channel difference $mean is over $mean_bound" "$mean <= $mean_bound"
  check "$label: 99th percentile $p99 is over $p99_bound" "$p99 <= $p99_bound"
  check "$label: 99.9th percentile $p999 is over $p999_bound" "$p999 <= $p999_bound"
  check "$label: $over16 pixels differ by more than 16, over $over16_bound" "$over16 <= $over16_bound"
  last_frame=$frame
done <"$work/match.txt"
[ "$n" = 2 ] || problems+=("quorvellan-match reported $n screenshots, not 2")
if [ ${#problems[@]} -gt 0 ]; then
  printf '%s\n' "${problems[@]}"
  fail "${#problems[@]} checks failed"
fi
echo "PASS: both screenshots match their host frames within the bounds"
