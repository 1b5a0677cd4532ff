#!/usr/bin/env bash
# The shell's "QueryCancelAutoPlay" question to the full-screen saver under
# Wine, sent from another process. On the Windows 95 family the saver answers
# 1 (cancel AutoPlay) while a password is in force and then asks for it
# before it closes, 0 without one and closes at once; on the NT family the
# question means nothing to it: answered 0, and the saver runs on until a key.
set -uo pipefail
. "$(dirname "$0")/password_test_support.sh"
begin_password_work quorvellan-password-autoplay

install_verifier

# case                 | Wine reports | ScreenSaveUsePassword | answer | after it | log
cases=(
  "a password in force | win98 | 1 | 1 | ends | asked"
  "no password         | win98 |   | 0 | ends | none"
  "the NT family       |       | 1 | 0 | runs | none"
)

for row in "${cases[@]}"; do
  read_row "$row" name version password answer after expected

  report_as "$version"
  use_password "$password"
  start_saver 1
  seen=$(ask_autoplay)
  [ "$seen" = "$answer" ] || fail "$name: the autoplay question was answered '$seen', not $answer"
  if [ "$after" = runs ]; then
    still_drawing "$name: after the autoplay question"
    press_key
  fi
  wait_exit 0 "$name: the end"
  if [ "$expected" = asked ]; then
    expect_log "$name" "${asked_once[@]}"
  else
    expect_log "$name"
  fi
  echo "$name: answered $answer, the saver $after, verifier: $expected"
done
