# The host target's installation and its Debian package (`cmake --install`,
# `cpack -G DEB`): the saver in bin/, the XScreenSaver launcher and its
# settings entry where the daemon looks (cmake/QuorvellanInstallLayout.cmake),
# the manual page and the desktop entry of the saver's settings dialog.
# Tests and tools are not installed.
set(linux_packaging ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS quorvellan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvellan-xscreensaver RUNTIME DESTINATION ${QUORVELLAN_LAUNCHER_INSTALL_DIR})
install(FILES ${linux_packaging}/quorvellan-xscreensaver.xml DESTINATION ${QUORVELLAN_XSCREENSAVER_CONFIG_DIR})
install(FILES ${linux_packaging}/quorvellan-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Manual pages are installed compressed (-n: no name or time stamp inside, so
# the same page gives the same bytes).
set(manual_page ${CMAKE_CURRENT_BINARY_DIR}/packaging/quorvellan.6.gz)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${manual_page}
  COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${linux_packaging}/quorvellan.6 ${manual_page}
  DEPENDS ${linux_packaging}/quorvellan.6
  COMMENT "Compressing the manual page quorvellan.6"
  VERBATIM)
add_custom_target(quorvellan_manual_page ALL DEPENDS ${manual_page})
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package. Its run-time dependencies are what dpkg-shlibdeps finds
# the installed programs linked against; XScreenSaver is only suggested, since
# the saver runs on its own too.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvellan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvellan")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D screen saver: balls, paddles and coloured lights in an arena")
# The summary is the description's first line; this is the rest (CPack
# indents it and turns the empty line into the paragraph mark).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A lit arena seen in perspective: up to 500 balls fly over a floor grid,
and four computer-steered paddles (red, green, blue and yellow), each
followed by a light of its colour, try to meet them.

The package holds the saver (quorvellan), its launcher for XScreenSaver
with the entry that XScreenSaver's settings program shows, a manual page,
and the desktop entry Quorvellan settings (quorvellan /c).")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvellan maintainers <maintainers@users.noreply.c-seed-11b279ff.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
