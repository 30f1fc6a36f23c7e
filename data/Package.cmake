# The Debian package, built by CPack from what `cmake --install` lays out (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovali)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TOVALI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "name your desktops and restore what belongs on each one")
# The long description, which CPack indents below the summary; an empty line parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tovali gives each desktop (workspace) a name and a list of things that belong
on it: folders, documents, projects, apps, web pages and shell commands. On a
restore it creates the desktops that are missing, opens what is missing on each
one and moves windows that ended up on the wrong desktop.

It runs as a tray app and as a command-line tool, with any window manager that
follows the EWMH standard.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tovali.app/)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries it links decide its dependencies, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
