#!/usr/bin/env bash
# Our software device draws the saver's frames as Direct3D 7 does. The
# cross-built quorvellan.scr runs full screen under Wine (on this display its
# device ladder takes the HAL device, Wine's Direct3D on Mesa, at the
# desktop's 1024x768x32), with 50 balls set through its registry options,
# once with the static camera (clipped by the far plane) and once with the
# panning one (clipped by the near plane, in steep perspective). Each time
# two screenshots a moment apart are compared with the host's frames 1..N,
# rendered by the same saver code on our software device in the same mode
# (quorvellan-match --software), and each screenshot's nearest frame must be
# a clear match that differs only as much as two conforming rasterizers may.
#
# Where the measured difference comes from (over all channels a mean of
# 0.007-0.012 in the static view, 0.005-0.028 in the panning one, where
# triangles near the eye are large; p99 of the per-pixel largest channel
# difference 1, p99.9 1 and once 3 (panning, on a fresh machine); 18-72
# pixels more than 16 apart; 16 runs of the static view and 10 of the
# panning one):
#   - one step of rounding on 1-8 % of the lit pixels, along contours of
#     the lights' gradients: Mesa interpolates the vertex colours in
#     perspective, we linearly on the screen;
#   - single pixels along the silhouettes of balls, paddles and the floor,
#     which a triangle or its neighbour (or the black background) takes: we
#     snap vertices to 1/16 pixel, Mesa to 1/256, so a centre lying within
#     1/16 pixel of an edge may fall on the other side.
# Both are rasterizer choices that Direct3D 7 leaves open; a trial build
# with 1/256-pixel vertices and perspective-correct colours came within a
# mean of 0.001, with p99 0 and at most one pixel over 16, of the same
# screenshots in both views. The bounds below leave room for the two (the
# mean about four times, the count over 16 about six times the largest
# measured, p99 at one rounding step, p99.9 at four) and no more: a
# half-pixel shift of the image gives p99.9 81 and 2,700 pixels over 16,
# lights 2 % too bright a mean of 0.29 and p99 4.
set -uo pipefail
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools wine xdotool import convert
begin_work quorvellan-fidelity

# Bounds, from the figures above.
mean_bound=0.1      # measured up to 0.012 (static), 0.028 (panning)
p99_bound=1         # measured 1: one rounding step
p999_bound=4        # measured 1, once 3
over16_bound=400    # measured up to 72 silhouette pixels (0.01 % of the screen)
distinct_ratio=5    # measured: the neighbouring frames differ 50 to 300 times more (balls and paddles move)
min_lit=200000      # the arena covers 370,000-490,000 pixels: a dark screen is no match

frames=600  # searched; the screenshots come at about frame 10-200
match=$QUORVELLAN_HOST_BIN/quorvellan-match
scr=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr
[ -x "$match" ] || fail "$match is missing (make build)"
[ -f "$scr" ] || fail "$scr is missing (make windows)"

# The saver's options: desktop mode, hardware first, 50 balls, the view
# last (set per run). Whatever value was there before comes back at exit.
key='HKCU\Control Panel\Desktop\ScreenSaver.Zibe'
options_but_view=00000000010000000000803F32000000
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

# field LINE NAME: the value of NAME=... in a line of quorvellan-match.
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
problems=()
check() {  # check LABEL EXPRESSION-FOR-AWK: notes the label when the expression is false
  awk "BEGIN { exit !($2) }" || problems+=("$1")
}

# run_view VIEW FLAG: the saver with that camera (static 1, panning 0),
# two screenshots, their nearest host frames, and the checks.
run_view() {
  local view=$1 flag=$2 dir=$work/$1
  mkdir -p "$dir"
  wine reg add "$key" /v Options /t REG_BINARY /d "${options_but_view}0${flag}000000" /f >"$work/reg-$view.log" 2>&1 ||
    fail "$view: could not set the options"
  wine "$scr" /s >"$work/saver-$view.log" 2>&1 &
  local saver=$!
  others+=("$saver")

  # Wait for the arena: a screen that is more than a little lit.
  local drawn=0 lit
  for _ in $(seq 100); do
    import -window root "$dir/probe.png" 2>>"$work/import.log" &&
      lit=$(convert "$dir/probe.png" -format '%[fx:mean>0.02]' info: 2>>"$work/import.log") && [ "$lit" = 1 ] &&
      drawn=1 && break
    kill -0 "$saver" 2>/dev/null || fail "$view: the saver ended before it drew"
    sleep 0.2
  done
  [ "$drawn" = 1 ] || fail "$view: the saver drew nothing within 20 s"
  import -window root "$dir/shot1.png" || fail "$view: could not take the first screenshot"
  sleep 0.5
  import -window root "$dir/shot2.png" || fail "$view: could not take the second screenshot"
  xdotool key a
  for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$saver" 2>/dev/null; then  # not this test's concern, but the next run must not meet it
    echo "$view: the saver did not end on a key press within 5 s; stopped"
    kill "$saver" 2>/dev/null
    wait "$saver" 2>/dev/null
  fi

  "$match" --shot "$dir/shot1.png" --shot "$dir/shot2.png" --balls 50 --view "$view" --software --frames "$frames" \
    --out "$dir/match" >"$dir/match.txt" 2>"$work/match-$view.err" || fail "$view: quorvellan-match exited with $?"
  sed "s/^/$view: /" "$dir/match.txt"

  local line n=0 last_frame=0 frame mean p99 p999 over16 before after label
  while read -r line; do
    n=$((n + 1))
    frame=$(field "$line" frame) mean=$(field "$line" mean) p99=$(field "$line" p99) p999=$(field "$line" p999)
    over16=$(field "$line" over16) lit=$(field "$line" lit_pixels) before=$(field "$line" before) after=$(field "$line" after)
    label="$view, screenshot $n (frame $frame)"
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
  done <"$dir/match.txt"
  [ "$n" = 2 ] || problems+=("$view: quorvellan-match reported $n screenshots, not 2")
}

run_view static 1
run_view panning 0
if [ ${#problems[@]} -gt 0 ]; then
  printf '%s\n' "${problems[@]}"
  fail "${#problems[@]} checks failed"
fi
echo "PASS: all four screenshots match their host frames within the bounds"
