#!/usr/bin/env bash
# quorvellan-trace as a user runs it: exit codes, the report's shape, and the
# same bytes on every run. Usage: trace_command_line_test.sh PATH-TO-TRACE
set -u
trace=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for args in "" "5" "x 10" "5 10 0" "5 -1" "5 10 1 1" "5 1e3"; do
  # shellcheck disable=SC2086
  "$trace" $args >"$scratch/out" 2>"$scratch/err"
  status=$?
  [ "$status" -eq 2 ] || fail "'$args' exited $status, expected 2"
  [ -s "$scratch/out" ] && fail "'$args' wrote to standard output"
  grep -q '^usage: quorvellan-trace BALLS STEPS \[EVERY\]$' "$scratch/err" || fail "'$args' printed no usage line"
done

"$trace" 500 5000 1000 >"$scratch/a" || fail "500 5000 1000 exited $?"
"$trace" 500 5000 1000 >"$scratch/b" || fail "second run exited $?"
cmp -s "$scratch/a" "$scratch/b" || fail "two runs differ"
lines=$(wc -l <"$scratch/a")
[ "$lines" -eq $((6 * 501)) ] || fail "expected $((6 * 501)) lines, got $lines"
bad=$(grep -c -v -E '^(S (0|[1-9][0-9]*)( [0-9a-f]{8}){5}|B (0|[1-9][0-9]*)( [0-9a-f]{8}){4})$' "$scratch/a")
[ "$bad" -eq 0 ] || fail "$bad lines do not follow the report format"
steps=$(grep '^S ' "$scratch/a" | cut -d' ' -f2 | tr '\n' ' ')
[ "$steps" = "0 1000 2000 3000 4000 5000 " ] || fail "reported steps: $steps"

if [ "$failures" -eq 0 ]; then echo "trace command line: all checks passed"; fi
exit $((failures > 0))
