# cpack -G DEB, from a build folder: a Debian package of what the build
# installs (quildo, its man page, QUILDO.COM and its text under
# share/quildo).
set(CPACK_PACKAGE_NAME quildo)
set(CPACK_PACKAGE_VENDOR "QUILDO")
set(CPACK_PACKAGE_CONTACT "QUILDO developers <quildo@localhost>")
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
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
