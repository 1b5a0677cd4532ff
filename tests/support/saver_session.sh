# saver_session.sh: sourced by end_to_end.sh. What the scripts that run the
# saver program share.
#   saver_environment [NAME]  the program's environment for a test: the X11
#                             driver, no accessibility bus, GTK's own theme, the
#                             sanitizers' suppressions, and an option store of
#                             its own: XDG_CONFIG_HOME a fresh $work/NAME (config
#                             when not given), $store its user.reg
#   forget_gdk_visuals        removes what an earlier GTK program left on the root
#                             window about OpenGL visuals (GDK_VISUALS), so that
#                             the next one starts as on a fresh server
#   expect_no_opengl PID WHAT the process runs none of Mesa's software OpenGL
#                             threads (llvmpipe-*) and has no OpenGL library or
#                             driver mapped, or fail
#   stored_options            the "Options" value in $store as hex bytes, its
#                             continuation lines joined; empty when there is none
#   expect_stored HEX WHAT    $store holds exactly that record, or fail
#   jitter                    twelve pointer moves of one pixel there and back,
#                             apart in time so that the queue does not fold them:
#                             they spend the moves the saver swallows at its
#                             start, none of them more than a pixel from the start
saver_environment() {
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  export NO_AT_BRIDGE=1 GTK_THEME=Adwaita
  export XDG_CONFIG_HOME=$work/${1:-config}
  rm -rf "$XDG_CONFIG_HOME"
  mkdir -p "$XDG_CONFIG_HOME"
  store=$XDG_CONFIG_HOME/quorvellan/user.reg
  # Under the sanitizers: the caches fontconfig and libdbus keep for the life
  # of the process are not the saver's leaks (the GTK dialog host's list).
  local suppressions
  suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/../platform/host/dialog" && pwd)/lsan.supp
  export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0${saver_lsan_options:+:$saver_lsan_options}"
}
# The caller's own LSAN_OPTIONS, kept once, whatever saver_environment adds.
saver_lsan_options=${LSAN_OPTIONS:-}

forget_gdk_visuals() { xprop -root -remove GDK_VISUALS 2>/dev/null; }

# Presents go through window surfaces and GDK is told to look for no OpenGL
# visuals: nothing loads OpenGL, on a machine without a graphics processor
# Mesa's software one, whose threads cost more than the whole saver.
expect_no_opengl() {
  kill -0 "$1" 2>/dev/null || fail "$2: the process is gone before its OpenGL could be looked for"
  local threads libraries
  threads=$(cat /proc/"$1"/task/*/comm 2>/dev/null | grep -c '^llvmpipe')
  libraries=$(grep -E '/lib(GL|GLX|EGL|gallium)[^/]*\.so|_dri\.so' /proc/"$1"/maps 2>/dev/null |
    awk '{print $6}' | sort -u | tr '\n' ' ')
  [ "$threads" -eq 0 ] && [ -z "$libraries" ] ||
    fail "$2: $threads threads of Mesa's software OpenGL run; OpenGL mapped: ${libraries:-nothing}"
}

stored_options() {
  [ -f "$store" ] || return 0
  tr -d '\r' <"$store" | sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' | awk -F'=hex:' '$1 == "\"Options\"" {print $2}'
}

expect_stored() {
  [ -f "$store" ] || fail "$2 stored nothing: no $store"
  local stored
  stored=$(stored_options)
  [ "$stored" = "$1" ] || fail "$2: the store holds Options=hex:$stored, not $1"
}

jitter() {
  local i
  for i in $(seq 12); do
    if [ $((i % 2)) -eq 1 ]; then xdotool mousemove_relative -- 1 0; else xdotool mousemove_relative -- -1 0; fi
    sleep 0.25
  done
}
