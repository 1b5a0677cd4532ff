#!/usr/bin/env bash
# debian_package_test.sh SOURCE_DIR: the Debian package as `make package`
# makes it (scripts/build-package: a tree of its own with only what is
# installed, Debian's hardening flags, CPack's DEB generator), in a folder of
# its own:
#   1. one quorvellan_<version>_<architecture>.deb, named quorvellan, that
#      depends on the libraries the programs link (found by dpkg-shlibdeps),
#      suggests xscreensaver, and has its changelog's version;
#   2. it holds exactly the installed files, under /usr;
#   3. unpacked, its launcher runs its own (stripped) saver;
#   4. lintian finds no error and no warning in it, nor any of the
#      informational tags Debian's own builds avoid (hardening, stripping).
set -u

source_dir=$1
. "$(dirname "$0")/../support/end_to_end.sh"
require_tools dpkg-deb dpkg-shlibdeps dpkg-buildflags dpkg-parsechangelog lintian

begin_work quorvellan-package

"$source_dir/scripts/build-package" "$work/package" >"$work/build-package.log" 2>&1 ||
  fail "scripts/build-package failed"
debs=("$work"/package/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}
architecture=$(dpkg --print-architecture)
case $(basename "$deb") in
  quorvellan_[0-9]*_"$architecture".deb) ;;
  *) fail "the package is called $(basename "$deb")" ;;
esac

# 1. Its control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvellan ] || fail "the package is named '$(field Package)'"
[ "$(field Architecture)" = "$architecture" ] || fail "the package is for '$(field Architecture)'"
[ "$(field Suggests)" = xscreensaver ] || fail "the package suggests '$(field Suggests)', not xscreensaver"
[ "$(field Recommends)" = libegl1 ] || fail "the package recommends '$(field Recommends)', not libegl1 (the hardware device's EGL)"
gzip -dc <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/quorvellan/changelog.gz) >"$work/changelog" ||
  fail "the package's changelog.gz does not unpack"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>"$work/parsechangelog.log")
[ "$(field Version)" = "$changelog_version" ] ||
  fail "the package's version is '$(field Version)', its changelog's '$changelog_version'"
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1 libsdl2-2.0-0 libgtk-3-0 libx11-6 libepoxy0; do
  echo "$depends" | tr ',' '\n' | sed -E 's/^ +//; s/ .*//' | grep -qx "$library" ||
    fail "the package does not depend on $library: Depends: $depends"
done

# 2. Its files.
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
# The one list of what an install for /usr holds, shared with the other layout test.
expected=$(cat "$(dirname "$0")/installed_files.txt")
[ "$listed" = "$expected" ] || fail "the package holds:
$listed
not:
$expected"

# 3. Unpacked: no display, so the saver says so and ends with 255.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/libexec/xscreensaver/quorvellan-xscreensaver" --window-id 0x10 \
  >"$work/launcher.log" 2>&1
status=$?
[ "$status" -eq 255 ] && grep -q '^quorvellan: cannot open the display' "$work/launcher.log" ||
  fail "the unpacked launcher ended with $status: $(cat "$work/launcher.log")"

# 4. Lintian, as a Debian maintainer runs it. E: and W: fail the package, and
# so does any I: tag: those that fire on a plain CMake build are the
# hardening and stripping that Debian's own packages have. Overridden tags
# (O:) were judged not to apply, each with its reason in the overrides file.
lintian --info --display-level '>=info' "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
tags=$(grep -E '^[EWI]: ' "$work/lintian.log")
[ -z "$tags" ] || fail "lintian reports:
$tags"
# Beyond its tags: lintian itself failing (status 2 and up) is no pass.
[ "$lintian_status" -le 1 ] || fail "lintian ended with $lintian_status: $(cat "$work/lintian.log")"

echo "PASS: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"
exit 0
