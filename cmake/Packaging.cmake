# A Debian package of the install tree: `cpack -G DEB` in a build folder, or
# scripts/package. Installed under /usr, so the program finds its languages in
# /usr/share/velmora/Languages.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(VELMORA_PACKAGE_CONTACT "The Velmora developers <maintainers@velmora.app>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VELMORA_SUMMARY}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Velmora is a small table editor: named columns and rows of text shown as a list. "
       "Entries are added and edited in a dialog, sorted by a click on a column title, "
       "printed, and saved as tab-separated .vmd files. The interface speaks six languages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELMORA_HOMEPAGE}")

# Library dependencies come from what the program really links; dpkg-shlibdeps
# (dpkg-dev) reads them off the binary. The platform plugins are loaded at run
# time, so no linker sees them, nor Qt's own translations: name them here.
set(velmora_plugin_depends "qt6-qpa-plugins, qt6-translations-l10n")
find_program(VELMORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELMORA_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${velmora_plugin_depends}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), ${velmora_plugin_depends}")
endif()

include(CPack)
