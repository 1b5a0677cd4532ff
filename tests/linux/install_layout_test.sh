#!/usr/bin/env bash
# install_layout_test.sh CMAKE BUILD_DIR: what `cmake --install` lays out, with
# no display:
#   1. staged for /usr (DESTDIR, as the Debian package is made): exactly the
#      saver, the launcher, the XScreenSaver settings entry, the manual pages,
#      the desktop entry with its icons, the copyright and the changelog, in
#      the places the daemon, the desktop and Debian look;
#   2. the settings entry is well-formed XML named after the launcher, with the
#      label "Quorvellan", the updater button, and a description of short
#      paragraphs that points to "quorvellan /c"; the desktop entry validates,
#      runs "quorvellan /c" and names an installed icon of each size; the
#      manual page formats without warnings, also by the launcher's name, as
#      the settings' Documentation button opens it;
#   3. the launcher runs the saver of its own prefix, wherever that prefix is
#      moved to and whatever stands on PATH, also when started through a link.
set -u

cmake_command=$1
build=$2
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools xmllint desktop-file-validate man file

begin_work quorvellan-install

# 1. The files, and nothing else.
DESTDIR=$work/stage "$cmake_command" --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  fail "cmake --install --prefix /usr with DESTDIR failed"
usr=$work/stage/usr
# Files and links (the launcher's manual page is one), in the list's order.
listed=$(cd "$work/stage" && find . ! -type d | LC_ALL=C sort)
# The one list of what an install for /usr holds, shared with the other layout test.
expected=$(cat "$(dirname "$0")/installed_files.txt")
[ "$listed" = "$expected" ] || fail "the install holds:
$listed
not:
$expected"
for program in bin/quorvellan libexec/xscreensaver/quorvellan-xscreensaver; do
  [ "$(stat -c %a "$usr/$program")" = 755 ] || fail "$program has the mode $(stat -c %a "$usr/$program"), not 755"
done

# 2. The entries.
xml=$usr/share/xscreensaver/config/quorvellan-xscreensaver.xml
xmllint --noout "$xml" 2>"$work/xmllint.log" || fail "the settings entry is not well-formed XML"
value() { xmllint --xpath "$1" "$xml" 2>/dev/null; }
[ "$(value 'string(/screensaver/@name)')" = "quorvellan-xscreensaver" ] ||
  fail "the settings entry is named '$(value 'string(/screensaver/@name)')', not after the launcher"
[ "$(value 'string(/screensaver/@_label)')" = "Quorvellan" ] ||
  fail "the settings entry's label is '$(value 'string(/screensaver/@_label)')'"
[ "$(value 'string(/screensaver/command/@arg)')" = "--root" ] ||
  fail "the settings entry's command takes '$(value 'string(/screensaver/command/@arg)')', not --root"
value 'string(/screensaver/_description)' | tr '\n' ' ' | grep -q '"quorvellan /c".*"Quorvellan settings"' ||
  fail "the settings entry's description does not point to quorvellan /c and the desktop entry"
[ "$(value 'count(/screensaver/xscreensaver-updater)')" = 1 ] ||
  fail "the settings entry has no <xscreensaver-updater />, which every entry Debian ships has"
# The settings window shows each paragraph of the description as one line, and
# grows to fit it: past about 75 characters it no longer fits beside the
# preview on a 1366-pixel screen (as Debian's entries' short paragraphs do).
long=$(value 'string(/screensaver/_description)' |
  awk 'BEGIN { RS = "" } { $1 = $1; if (length($0) > 75) print length($0) ": " $0 }')
[ -z "$long" ] || fail "the settings entry's description has paragraphs too long for one line: $long"

desktop=$usr/share/applications/quorvellan-settings.desktop
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop.log")"
grep -qx 'Name=Quorvellan settings' "$desktop" || fail "the desktop entry is not named 'Quorvellan settings'"
grep -qx 'Exec=quorvellan /c' "$desktop" || fail "the desktop entry does not run 'quorvellan /c'"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ "$icon" = quorvellan ] || fail "the desktop entry's icon is '$icon', not the theme's name quorvellan"
for size in 32 16; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
  file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "the ${size}x${size} icon is not a PNG of that size with transparency: $(file -b "$png")"
done

LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man6/quorvellan.6.gz" >"$work/manual.txt" 2>"$work/manual.err"
[ ! -s "$work/manual.err" ] || fail "the manual page formats with warnings: $(cat "$work/manual.err")"
grep -q 'quorvellan-xscreensaver' "$work/manual.txt" || fail "the manual page does not describe the launcher"
# By the launcher's name, looked up as man does for the Documentation button.
LC_ALL=C.UTF-8 MANWIDTH=80 MANPATH=$usr/share/man man --warnings quorvellan-xscreensaver \
  >"$work/launcher-manual.txt" 2>"$work/launcher-manual.err"
[ ! -s "$work/launcher-manual.err" ] || fail "man quorvellan-xscreensaver formats with warnings: $(cat "$work/launcher-manual.err")"
cmp -s "$work/manual.txt" "$work/launcher-manual.txt" ||
  fail "man quorvellan-xscreensaver does not show the saver's page: $(head -n 5 "$work/launcher-manual.txt")"

# 3. The saver beside the launcher. Without a display the saver says so in one
# line and ends with 255; a program called quorvellan first on PATH must not
# run instead.
mkdir -p "$work/impostor"
printf '#!/bin/sh\ntouch "%s/impostor-ran"\nexit 0\n' "$work" >"$work/impostor/quorvellan"
chmod 755 "$work/impostor/quorvellan"
# run_launcher PATH_TO_LAUNCHER: sets status and err.
run_launcher() {
  env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/impostor:$PATH" "$1" --window-id 0x10 \
    >"$work/launcher.out" 2>"$work/launcher.err"
  status=$?
  err=$(cat "$work/launcher.err")
}
mv "$work/stage/usr" "$work/moved"
run_launcher "$work/moved/libexec/xscreensaver/quorvellan-xscreensaver"
[ -e "$work/impostor-ran" ] && fail "the launcher ran the quorvellan found on PATH"
[ "$status" -eq 255 ] && grep -q '^quorvellan: cannot open the display' "$work/launcher.err" ||
  fail "the moved launcher ended with $status, not the moved saver's 255 without a display: $err"

ln -s "$work/moved/libexec/xscreensaver/quorvellan-xscreensaver" "$work/link"
run_launcher "$work/link"
[ "$status" -eq 255 ] || fail "the launcher started through a link ended with $status: $err"

rm "$work/moved/bin/quorvellan"
run_launcher "$work/moved/libexec/xscreensaver/quorvellan-xscreensaver"
[ -e "$work/impostor-ran" ] && fail "without its own saver the launcher ran the quorvellan found on PATH"
[ "$status" -eq 127 ] && [ "$err" = "quorvellan-xscreensaver: cannot run $work/moved/bin/quorvellan: No such file or directory" ] ||
  fail "without its own saver the launcher ended with $status: $err"

echo "PASS: the installed files, their entries, and the launcher's own saver"
exit 0
