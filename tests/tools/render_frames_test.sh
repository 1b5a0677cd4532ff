#!/usr/bin/env bash
# quorvellan-render through the real saver path: 3 frames of 160x120 with 50
# balls in the static view, every frame written, once through the saver's
# device ladder (which ends on the software device at 640x480x16, scaled to
# the screen) and once with --software (the desktop's own mode). The files
# have the right size, the frames move, the four paddle colours show, and the
# last frame is the checked-in reference pixel for pixel (the arena and the
# device are deterministic). QUORVELLAN_REGENERATE=1 rewrites the references.
# Usage: render_frames_test.sh PATH-TO-RENDER PATH-TO-png_pixels.py REFERENCE-DIR
set -u
render=$1
pixels=$2
references=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for variant in ladder software; do
  extra=()
  [ "$variant" = software ] && extra=(--software)
  out="$scratch/$variant"
  reference="$references/render-160x120-50-static-3-$variant.png"
  "$render" --size 160x120 --balls 50 --view static --frames 3 --every 1 "${extra[@]}" --out "$out" 2>"$scratch/err"
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$variant: quorvellan-render exited $status: $(cat "$scratch/err")"
    continue
  fi
  [ -s "$scratch/err" ] && fail "$variant: the run wrote to stderr: $(cat "$scratch/err")"

  for n in 1 2 3; do
    file="$out/frame-0000$n.png"
    [ -f "$file" ] || { fail "$variant: frame-0000$n.png is missing"; continue; }
    size=$(python3 "$pixels" size "$file")
    [ "$size" = "160 120" ] || fail "$variant: frame-0000$n.png is $size, expected 160 120"
  done
  count=$(find "$out" -name '*.png' | wc -l)
  [ "$count" -eq 3 ] || fail "$variant: $count PNG files written, expected 3"

  last="$out/frame-00003.png"
  python3 "$pixels" same "$out/frame-00001.png" "$last" && fail "$variant: frames 1 and 3 are the same picture"
  colours=$(python3 "$pixels" paddles "$last")
  [ "$colours" = "red green blue yellow" ] || fail "$variant: paddle colours seen in frame 3: '$colours'"

  if [ "${QUORVELLAN_REGENERATE:-0}" = 1 ]; then
    cp "$last" "$reference" && echo "regenerated $reference"
  else
    python3 "$pixels" same "$last" "$reference" || fail "$variant: frame 3 differs from $reference"
  fi
done
python3 "$pixels" same "$references/render-160x120-50-static-3-ladder.png" \
  "$references/render-160x120-50-static-3-software.png" && fail "the two references are the same picture"

if [ "$failures" -eq 0 ]; then echo "render frames: all checks passed"; fi
exit $((failures > 0))
