# The host target's installation and its Debian package (`cmake --install`,
# `cpack -G DEB`): the saver in bin/, the XScreenSaver launcher and its
# settings entry where the daemon looks (cmake/QuorvellanInstallLayout.cmake),
# the manual page, the desktop entry of the saver's settings dialog with its
# icon, and the copyright and changelog files Debian asks of every package.
# Tests and tools are not installed.
set(linux_packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
set(packaging_build ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_build})

install(TARGETS quorvellan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvellan-xscreensaver RUNTIME DESTINATION ${QUORVELLAN_LAUNCHER_INSTALL_DIR})
# A stripped install (CPack's CPACK_STRIP_FILES, `cmake --install --strip`)
# also drops the compilers' .comment and .note sections, as Debian's dh_strip
# does: plain `strip` keeps them, and they are of no use at run time.
foreach(program ${CMAKE_INSTALL_BINDIR}/quorvellan ${QUORVELLAN_LAUNCHER_INSTALL_DIR}/quorvellan-xscreensaver)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
install(FILES ${linux_packaging}/quorvellan-xscreensaver.xml DESTINATION ${QUORVELLAN_XSCREENSAVER_CONFIG_DIR})
install(FILES ${linux_packaging}/quorvellan-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Manual pages and changelogs are installed compressed (-9 -n: no name or
# time stamp inside, so the same text gives the same bytes, as Debian wants).
function(quorvellan_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()
set(manual_page ${packaging_build}/quorvellan.6.gz)
set(changelog ${packaging_build}/changelog.gz)
quorvellan_gzip(${linux_packaging}/quorvellan.6 ${manual_page})
quorvellan_gzip(${linux_packaging}/changelog ${changelog})
add_custom_target(quorvellan_packaging_files ALL DEPENDS ${manual_page} ${changelog})
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The launcher's page is the saver's (which describes both), under the name
# XScreenSaver's Documentation button asks for ("man:quorvellan-xscreensaver"):
# a symbolic link, which Debian prefers to a .so page.
file(CREATE_LINK quorvellan.6.gz ${packaging_build}/quorvellan-xscreensaver.6.gz SYMBOLIC)
install(FILES ${packaging_build}/quorvellan-xscreensaver.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The desktop entry's icon: the program's own (resources/quorvellan.ico), at
# the sizes it has, in the hicolor theme.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(size 32 16)
  set(icon ${packaging_build}/icons/${size}x${size}/quorvellan.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_build}/icons/${size}x${size}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/ico-to-png.py
            ${PROJECT_SOURCE_DIR}/resources/quorvellan.ico ${size} ${icon}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/quorvellan.ico ${PROJECT_SOURCE_DIR}/scripts/ico-to-png.py
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quorvellan_icons ALL DEPENDS ${icons})

# Debian's place for them, named after the package, not the project.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quorvellan)
install(FILES ${linux_packaging}/copyright ${changelog} DESTINATION ${doc_dir})
# The package's version is the changelog's, as in any Debian package.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${linux_packaging}/changelog)
file(STRINGS ${linux_packaging}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^quorvellan \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/linux/changelog begins with '${changelog_head}', not version ${PROJECT_VERSION}")
endif()

# The Debian package. Its run-time dependencies are what dpkg-shlibdeps finds
# the installed programs linked against; XScreenSaver is only suggested, since
# the saver runs on its own too. EGL is recommended, not required: libepoxy
# opens it only on a machine with 3D hardware, and without it the saver
# draws with its software device.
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
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libegl1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
