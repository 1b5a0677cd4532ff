#!/usr/bin/env bash
# quorvellan-match against pictures whose frames are known: frames 3 and 6 of
# quorvellan-render (160x120, 20 balls, static camera, the software device
# alone) are found among frames 1..8 with no difference at all, the
# neighbouring frames differ, and the difference picture is black. Bad
# command lines exit 2 and unreadable or mismatched pictures exit 1, each
# with one message on stderr.
# Usage: match_frames_test.sh PATH-TO-RENDER PATH-TO-MATCH PATH-TO-png_pixels.py
set -u
render=$1
match=$2
pixels=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$render" --size 160x120 --balls 20 --view static --software --frames 6 --every 3 --out "$scratch/frames" 2>"$scratch/err" ||
  { echo "FAIL: quorvellan-render exited $?: $(cat "$scratch/err")"; exit 1; }
"$match" --shot "$scratch/frames/frame-00006.png" --shot "$scratch/frames/frame-00003.png" --balls 20 --view static \
  --software --frames 8 --out "$scratch/out" >"$scratch/report" 2>"$scratch/err"
status=$?
[ "$status" -eq 0 ] || fail "quorvellan-match exited $status: $(cat "$scratch/err")"
[ -s "$scratch/err" ] && fail "quorvellan-match wrote to stderr: $(cat "$scratch/err")"
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
expected=(6 3)
n=0
while read -r line; do
  want=${expected[$n]:-none}
  n=$((n + 1))
  [ "$(field "$line" frame)" = "$want" ] || fail "screenshot $n: frame $(field "$line" frame), not $want: $line"
  for name in mean lit_mean; do
    [ "$(field "$line" $name)" = 0.0000 ] || fail "screenshot $n: $name is $(field "$line" $name), not 0"
  done
  for name in max p999 over16; do
    [ "$(field "$line" $name)" = 0 ] || fail "screenshot $n: $name is $(field "$line" $name), not 0"
  done
  awk "BEGIN { exit !($(field "$line" before) > 0 && $(field "$line" after) > 0) }" ||
    fail "screenshot $n: the neighbouring frames show no difference: $line"
  [ "$(field "$line" lit_pixels)" -gt 0 ] || fail "screenshot $n: nothing lit: $line"
done <"$scratch/report"
[ "$n" -eq 2 ] || fail "$n report lines, not 2"
for i in 1 2; do
  for what in host diff; do
    [ -s "$scratch/out/match-$i-$what.png" ] || fail "match-$i-$what.png was not written"
  done
  cmp -s "$scratch/out/match-$i-host.png" "$scratch/frames/frame-0000$((9 - 3 * i)).png" ||
    fail "match-$i-host.png is not the frame it names"
done
# The difference picture of a perfect match is all black.
python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from png_pixels import read_png
w, h, rows = read_png(sys.argv[2]); sys.exit(w != 160 or h != 120 or any(any(row) for row in rows))' \
  "$(dirname "$pixels")" "$scratch/out/match-1-diff.png" || fail "match-1-diff.png is not a black 160x120 picture"

expect_refused() {  # STATUS WORDS-IN-MESSAGE ARGS...
  local want=$1 words=$2
  shift 2
  "$match" "$@" >"$scratch/out.txt" 2>"$scratch/err.txt"
  local got=$?
  [ "$got" -eq "$want" ] || fail "quorvellan-match $*: exit $got, not $want"
  [ "$(wc -l <"$scratch/err.txt")" -eq 1 ] || fail "quorvellan-match $*: not one line on stderr: $(cat "$scratch/err.txt")"
  grep -q -- "$words" "$scratch/err.txt" || fail "quorvellan-match $*: the message does not say '$words': $(cat "$scratch/err.txt")"
  [ -s "$scratch/out.txt" ] && fail "quorvellan-match $*: wrote a report"
}
expect_refused 2 "no --shot" --frames 3
expect_refused 2 "unknown option" --shot x.png --colour red
expect_refused 2 "--frames '0'" --shot x.png --frames 0
expect_refused 2 "--balls '501'" --shot x.png --balls 501
expect_refused 1 "cannot read" --shot "$scratch/missing.png"
echo "not a picture" >"$scratch/text.png"
expect_refused 1 "cannot read" --shot "$scratch/text.png"
"$render" --size 64x48 --balls 0 --frames 1 --out "$scratch/small" 2>/dev/null
expect_refused 1 "not the size" --shot "$scratch/frames/frame-00003.png" --shot "$scratch/small/frame-00001.png"

[ "$failures" -eq 0 ] && echo "PASS"
exit "$failures"
