#!/usr/bin/env bash
# What quorvellan.scr loads from the registry's Options value
# (HKCU\Control Panel\Desktop\ScreenSaver.Zibe) when the value is not the
# 20-byte record, under Wine, by the same rules as the host's store
# (tests/saver/options_store_test.cpp): a shorter value replaces the record's
# first bytes, a longer one is not taken at all, a value of another type is
# taken byte for byte as RegQueryValueExA gives it, and none leaves the
# built-in settings. Each case puts the value with reg.exe, opens /c and
# presses Return at once, which stores what the dialog showed: the radio
# buttons say whether a field is exactly 1, the count field shows the first
# four characters of the count, and the reserved float goes back as it was
# loaded. The prefix keeps the value it had before (or none).
set -uo pipefail
. "$(dirname "$0")/wine_test_support.sh"
begin_wine_work quorvellan-options-load
saver=$QUORVELLAN_WINDOWS_BIN/quorvellan.scr

key='HKCU\Control Panel\Desktop\ScreenSaver.Zibe'
keep_registry_value "$key" Options

# Fields in stored order, 32-bit little-endian, as hex: useFixedMode,
# useHardware, reserved (a float), ballCount, staticView. Blanks in the
# table only part the fields.
defaults="00000000 01000000 0000803F 32000000 01000000"  # 0, 1, 1.0f, 50, 1

# Text "abcdefghijklmnopqrs" and its terminator: useFixedMode "abcd" and
# useHardware "efgh" are not 1; reserved "ijkl" goes back as it was read;
# ballCount "mnop" is 1886350957, of which the field keeps 1886 (0x75E);
# staticView "qrs" and the terminator is not 1.
# case              | type       | data                                         | stored after Return
cases=(
  "12 bytes         | REG_BINARY | 01000000 00000000 00002040                   | 01000000 00000000 00002040 32000000 01000000"
  "21 bytes         | REG_BINARY | 01000000 00000000 00002040 07000000 00000000 5A | $defaults"
  "a DWORD of 1     | REG_DWORD  | 1                                            | 01000000 01000000 0000803F 32000000 01000000"
  "20 bytes of text | REG_SZ     | abcdefghijklmnopqrs                          | 00000000 00000000 696A6B6C 5E070000 00000000"
  "no value         |            |                                              | $defaults"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name type data expected <<<"$row"
  read -r name <<<"$name"
  read -r type <<<"$type"
  read -r data <<<"$data"
  [ "$type" = REG_BINARY ] && data=${data// /}
  expected=${expected// /}
  wine reg delete "$key" /v Options /f >/dev/null 2>&1
  if [ -n "$type" ]; then
    wine reg add "$key" /v Options /t "$type" /d "$data" /f >"$work/reg.log" 2>&1 || fail "$name: reg add failed: $(cat "$work/reg.log")"
  fi
  start_program dialog "$saver" /c
  dialog=$(wait_for_window "Direct3D Screen Saver Configuration" 20) || fail "$name: the dialog did not appear"
  press_keys "$dialog" Return
  expect_exit dialog 1 10 "$name: the dialog after Return"
  stored=$(registry_value "$key" Options) || fail "$name: no Options value stored"
  [ "$stored" = "REG_BINARY $expected" ] || fail "$name: the dialog stored \"$stored\", not \"REG_BINARY $expected\""
  echo "$name: stored $expected"
done
