# Installation and the Debian package: the two programs, the desktop entry and the icon.
# The installed programs keep their data in the per-user program folder ($PELGRANE_HOME, else
# $XDG_DATA_HOME/pelgrane, else ~/.local/share/pelgrane), so nothing is installed for it.
include(GNUInstallDirs)

install(TARGETS pelgrane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(PELGRANE_GUI)
  install(TARGETS pelgrane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelgrane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelgrane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The licence as Debian's machine-readable copyright file, made from LICENSE so the two never
# differ; installed where Debian looks for it (/usr/share/doc/pelgrane/copyright in the .deb).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE pelgrane_license)
string(REGEX REPLACE "\n+$" "" pelgrane_license "${pelgrane_license}")
string(REGEX REPLACE "\n\n" "\n.\n" pelgrane_license "${pelgrane_license}")
string(REGEX REPLACE "\n" "\n " pelgrane_license "${pelgrane_license}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Pelgrane

Files: *
Copyright: 2026 the Pelgrane developers
License: Expat
 ${pelgrane_license}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelgrane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelgrane)
set(CPACK_PACKAGE_VENDOR "Pelgrane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Item data packages for Taobao Assistant, from shop and item addresses")
set(CPACK_PACKAGE_DESCRIPTION
    "Pelgrane collects item addresses from shops, lists and single items, downloads every item's \
data with five workers and writes a GBK CSV data package in the Taobao Assistant 4.x/5.x \
layout with its picture folder. A Qt window (pelgrane) and a command line (pelgrane-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pelgrane developers <pelgrane@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Libraries are found by dpkg-shlibdeps (dpkg-dev); what is loaded at run time by name is listed
# here: OpenCC's conversion tables and the trust store for HTTPS (recommended: the fonts and
# Qt's own Chinese texts).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libopencc-data, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-user-dirs, qt6-translations-l10n")
include(CPack)
