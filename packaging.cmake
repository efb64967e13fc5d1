# cpack -G DEB, from a build folder: a Debian package of what the build
# installs (quildo, its man page, QUILDO.COM and its text under
# share/quildo, the licence and the changelog under share/doc/quildo).
include(GNUInstallDirs)
set(QUILDO_CONTACT "QUILDO developers <quildo@example.org>")

# Installs source gzipped into destination, as Debian keeps manual pages
# and changelogs: gzip -9n stores no name or time, so the same text always
# makes the same bytes.
find_program(QUILDO_GZIP gzip REQUIRED)
function(install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  set(packed ${CMAKE_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gzipped
    COMMAND ${QUILDO_GZIP} -9n -c ${source} > ${packed}
    DEPENDS ${source}
    VERBATIM)
  string(MAKE_C_IDENTIFIER gzipped_${name} target)
  add_custom_target(${target} ALL DEPENDS ${packed})
  install(FILES ${packed} DESTINATION ${destination})
endfunction()

install_gzipped(${CMAKE_SOURCE_DIR}/src/native/quildo.1
  ${CMAKE_INSTALL_MANDIR}/man1)

# The changelog's first entry is the version built: a release without its
# entry stops here rather than ship the last one's.
file(STRINGS ${CMAKE_SOURCE_DIR}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^quildo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "changelog: the first entry is \"${changelog_top}\", "
    "not one for quildo ${PROJECT_VERSION}")
endif()
install_gzipped(${CMAKE_SOURCE_DIR}/changelog ${CMAKE_INSTALL_DOCDIR})

# The licence in Debian's machine-readable copyright format, its text taken
# from LICENSE so that there is one: each line indented by a blank, each
# blank line a lone dot.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/copyright CONTENT "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quildo
Upstream-Contact: ${QUILDO_CONTACT}

Files: *
Copyright: 2026 The QUILDO developers
License: Expat
Comment: The MIT licence, as LICENSE gives it; Expat is its name in this
 format.

License: Expat
 ${licence}
")
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME quildo)
set(CPACK_PACKAGE_VENDOR "QUILDO")
set(CPACK_PACKAGE_CONTACT "${QUILDO_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "restore a set of backup diskettes into one directory")
set(CPACK_PACKAGE_DESCRIPTION
  "quildo runs the DOS program QUILDO on a simulated PC in a Linux terminal,
with host folders, diskette images and diskette drives as its drives.
QUILDO.COM, the DOS program itself, is in /usr/share/quildo.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quildo)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The package's Depends are those dpkg-shlibdeps finds the program linked
# with (the C and C++ libraries, ncurses, libarchive), so that each names
# the library's package as the Debian release at hand calls it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
