#!/bin/bash
# library_cycles_test.sh: library_cycles.py on a small graph in the form
# `cmake --graphviz` writes (cyclic_graph.dot: the two circles src/ had, a
# diamond and the legend) finds both circles and nothing else, and finds no
# cycle once the two edges that close them are gone.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check="$here/library_cycles.py"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

output=$(python3 "$check" "$here/cyclic_graph.dot"); status=$?
[ "$status" = 1 ] || fail "with the circles: exit $status, expected 1"
expected=$'cycle: arena device scene\ncycle: saver shell'
[ "$output" = "$expected" ] || fail "with the circles, printed:"$'\n'"$output"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
grep -v -e '// saver -> shell$' -e '// arena -> device$' "$here/cyclic_graph.dot" > "$scratch/acyclic.dot"
output=$(python3 "$check" "$scratch/acyclic.dot"); status=$?
[ "$status" = 0 ] || fail "without the closing edges: exit $status, expected 0: $output"
[ "$output" = "no cycle among 8 targets" ] || fail "without the closing edges, printed: $output"

: > "$scratch/empty.dot"
python3 "$check" "$scratch/empty.dot" 2> /dev/null; status=$?
[ "$status" = 2 ] || fail "an empty graph: exit $status, expected 2"

[ "$failures" = 0 ] && echo "PASS"
exit $((failures > 0))
