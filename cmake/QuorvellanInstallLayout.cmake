# Where the host target's parts are installed, relative to the prefix (bin/,
# share/ and libexec/ from GNUInstallDirs). XScreenSaver looks for savers in
# libexec/xscreensaver/ and for their settings entries in
# share/xscreensaver/config/; the launcher finds the saver from its own
# folder, so the two folders keep their places relative to each other.
include(GNUInstallDirs)
set(QUORVELLAN_LAUNCHER_INSTALL_DIR "${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver")
set(QUORVELLAN_XSCREENSAVER_CONFIG_DIR "${CMAKE_INSTALL_DATADIR}/xscreensaver/config")
