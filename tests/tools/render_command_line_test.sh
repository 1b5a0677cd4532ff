#!/usr/bin/env bash
# quorvellan-render's command line: every malformed or out-of-range option
# exits 2 with one message on stderr and writes nothing; --help exits 0; an
# output that cannot be made or written exits 1 with the reason.
# Usage: render_command_line_test.sh PATH-TO-RENDER
set -u
render=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

# One case a line: the arguments, as the shell splits them ('' is an empty argument).
while IFS= read -r args; do
  eval "set -- $args"
  "$render" "$@" >out 2>err
  status=$?
  [ "$status" -eq 2 ] || fail "[$args] exited $status, expected 2"
  [ -s out ] && fail "[$args] wrote to standard output"
  lines=$(wc -l <err)
  [ "$lines" -eq 1 ] || fail "[$args] printed $lines lines on stderr, expected 1"
  grep -q '^quorvellan-render: .* (see --help)$' err || fail "[$args] message: $(cat err)"
  ls ./*.png >/dev/null 2>&1 && fail "[$args] wrote a PNG"
  [ -e made ] && fail "[$args] created the output directory"
done <<'CASES'
--bogus
frames
--size
--size 640
--size 640x
--size x480
--size 640X480
--size 15x480
--size 640x8193
--size -640x480
--size 640x480x2
--size ' 640x480'
--balls
--balls -1
--balls 501
--balls 5a
--balls ''
--balls 1e2
--view
--view round
--view Static
--frames 0
--frames 100000
--frames 2.5
--every 0
--every x
--every 4 --frames 3
--out
--out '' --frames 1
--out made --balls 900
--software 1
CASES

"$render" --help >out 2>err
status=$?
[ "$status" -eq 0 ] || fail "--help exited $status"
[ -s err ] && fail "--help wrote to stderr"
grep -q '^usage: quorvellan-render ' out || fail "--help printed no usage line"
for option in --size --balls --view --software --frames --every --out; do
  grep -q -- "^  $option " out || fail "--help does not describe $option"
done

# An output path that cannot be a directory: a failure of the run (1), not of the command line.
touch plain-file
"$render" --out plain-file/sub >out 2>err
status=$?
[ "$status" -eq 1 ] || fail "an impossible --out exited $status, expected 1"
grep -q '^quorvellan-render: cannot create the directory plain-file/sub' err || fail "impossible --out message: $(cat err)"

# A PNG that cannot be written (its name is taken by a directory): status 1 and the reason.
mkdir -p taken/frame-00001.png
"$render" --size 64x48 --out taken >out 2>err
status=$?
[ "$status" -eq 1 ] || fail "an unwritable PNG exited $status, expected 1"
grep -q '^quorvellan-render: cannot open taken/frame-00001.png for writing: ' err || fail "unwritable PNG message: $(cat err)"

if [ "$failures" -eq 0 ]; then echo "render command line: all checks passed"; fi
exit $((failures > 0))
