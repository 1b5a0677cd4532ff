#!/usr/bin/env bash
# Which PASSWORD.CPL the full-screen saver loads under Wine, if any. The
# saver runs from a folder of its own (also its current directory); a
# PASSWORD.CPL planted there must never be loaded: only the system
# directory's counts, and only on the Windows 95 family with
# ScreenSaveUsePassword non-zero. Each case: /a tells the family the saver
# sees, /s runs with the verifier answering yes, a key press ends it with 0,
# and the verifier's log shows what was loaded and asked; the system's
# screen-saver-running state is on during the run only where a verifier is
# held, and off after every run.
set -uo pipefail
. "$(dirname "$0")/password_test_support.sh"
begin_password_work quorvellan-password-library

# case                            | Wine reports | ScreenSaveUsePassword | ours in the system directory | ours beside the saver | log
cases=(
  "the system's and a planted one | win98 | 1 | yes | yes | asked"
  "only a planted one             | win98 | 1 | no  | yes | none"
  "the NT family                  |       | 1 | yes | yes | none"
  "ScreenSaveUsePassword 0        | win98 | 0 | yes | no  | none"
  "no ScreenSaveUsePassword       | win98 |   | yes | no  | none"
)

for row in "${cases[@]}"; do
  read_row "$row" name version password system planted expected

  report_as "$version"
  use_password "$password"
  if [ "$system" = yes ]; then install_verifier; else remove_verifier; fi
  saver_dir=$QUORVELLAN_WINDOWS_BIN
  [ "$planted" = yes ] && plant_saver
  if [ -n "$version" ]; then expect_family win95; else expect_family nt; fi

  start_saver 1
  running=0
  [ "$expected" = asked ] && running=1
  expect_running "$name: while the saver runs" "$running"
  press_key
  wait_exit 0 "$name: after a key press"
  if [ "$expected" = asked ]; then
    expect_log "$name" "${asked_once[@]}"
  else
    expect_log "$name"
  fi
  expect_running "$name: after the saver ended" 0
  rm -rf "$work/saver"
  echo "$name: $expected, exit 0"
done
