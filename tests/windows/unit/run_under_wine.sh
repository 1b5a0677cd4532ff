#!/bin/sh
# run_under_wine.sh WINE PROGRAM [ARGUMENTS...]: ctest's launcher for the
# cross-built tests, WINE the wine to run them with. Wine starts its helper processes (services, devices,
# the desktop) from the first program of a session, and they inherit that
# program's standard output and error; on a pipe, ctest would wait for them
# to leave, about three seconds after every test. The program writes into
# files instead, shown when it ends; its exit status is passed on.
wine=$1
shift
out=$(mktemp) && err=$(mktemp) || exit 1
"$wine" "$@" >"$out" 2>"$err" </dev/null
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
