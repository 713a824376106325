# Installation and the Debian package: the program in bin/, the resource store in
# share/quillmar/assets (found by the program relative to its own folder), a desktop entry
# and hicolor icons. `cmake --install build`, `make install`, `make package`.
include(GNUInstallDirs)

install(TARGETS quillmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmar/assets)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/quillmar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/icons/quillmar-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quillmar.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/assets/LICENSES.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmar)

set(CPACK_PACKAGE_NAME quillmar)
set(CPACK_PACKAGE_VENDOR "Quillmar developers")
set(CPACK_PACKAGE_CONTACT "Quillmar developers <quillmar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Casual tile-matching puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
    "Tap two equal picture tiles; when a path of at most two turns through empty cells joins them, they vanish.\n 600 levels with timers, bomb tiles and sliding boards, props and unlockable picture themes.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmar)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links (SDL2 and its image, text and sound parts, libcurl,
# OpenSSL) are read from the binary by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shipped fonts are in the assets; the emoji font of the themes is baked into the pictures.
set(CPACK_STRIP_FILES ON)
include(CPack)
