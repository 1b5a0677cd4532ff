#!/usr/bin/env bash
# The arena is the same bits on both targets: quorvellan-trace cross-built and
# run under Wine prints exactly the bytes the host build prints, for a full
# arena over a long run and for a small one reported every step.
set -uo pipefail
. "$(dirname "$0")/../support/end_to_end.sh"
begin_work quorvellan-trace-windows

compare() {
  local label=$1; shift
  wine "$QUORVELLAN_WINDOWS_BIN/quorvellan-trace.exe" "$@" >"$work/windows.txt" 2>"$work/windows.err" ||
    fail "$label: the Windows trace exited with $?"
  "$QUORVELLAN_HOST_BIN/quorvellan-trace" "$@" >"$work/host.txt" 2>"$work/host.err" ||
    fail "$label: the host trace exited with $?"
  [ -s "$work/host.txt" ] || fail "$label: the host trace printed nothing"
  cmp "$work/windows.txt" "$work/host.txt" >"$work/cmp.log" 2>&1 || fail "$label: the reports differ: $(cat "$work/cmp.log")"
  echo "$label: $(wc -l <"$work/host.txt") lines, byte for byte the same"
}

compare "500 balls, 5000 steps, every 500" 500 5000 500
compare "3 balls, 200 steps, every step" 3 200 1
