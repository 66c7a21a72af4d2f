# The Debian package of the desktop program: `cpack -G DEB` in a build folder (or scripts/package)
# makes plimsorra_<version>_<arch>.deb from what `cmake --install` lays out under /usr.
set(CPACK_PACKAGE_NAME plimsorra)
set(CPACK_PACKAGE_VENDOR "PlimSorra")
set(CPACK_PACKAGE_CONTACT "PlimSorra <support@plimsorra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fleet operations for road-transport companies")
set(CPACK_PACKAGE_DESCRIPTION
    "Vehicle walkaround checks, defects, maintenance, documents, compliance, rotas, attendance and "
    "reports for a workplace's office staff and drivers. Without a configured backend it starts "
    "as a demo on sample data.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://plimsorra.invalid")
# The libraries the program and its application library load are found by dpkg-shlibdeps; the
# application library itself is in the package, in its private folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/src)
# What it loads that no linker sees: the icon font every page draws with, the time-zone database
# of company clocks, and the image plug-ins for WebP and HEIC photos.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-material-design-icons-iconfont, tzdata")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
