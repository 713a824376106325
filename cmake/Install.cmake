# Installation and the Debian package: the program in games/ (stripped: the build tree keeps the
# one with debug information), the web view helper among the game's private programs in
# libexec/quillmar/, the resource store in share/quillmar/assets (found by the program relative to its
# own folder), a desktop entry, hicolor icons, the manual page, the changelog and the copyright
# file. `cmake --install build`, `make install`, `make package`.
include(GNUInstallDirs)

# The package's maintainer, for the control file and the changelog. A build setting of its own: the
# support address of the game's build settings may stay empty (the game then says so in a toast).
set(QM_PACKAGE_MAINTAINER "Quillmar developers <packages@quillmar.example>"
    CACHE STRING "Maintainer of the Debian package: \"Name <address>\"")
if(NOT QM_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "QM_PACKAGE_MAINTAINER must read \"Name <user@host.domain>\", not \"${QM_PACKAGE_MAINTAINER}\"")
endif()
set(QM_GAMES_DIR games CACHE STRING "Folder under the prefix for the game program")

find_program(QM_DOC_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(QM_DOC_PYTHON3 python3 REQUIRED)
set(qm_docs ${CMAKE_BINARY_DIR}/package-docs)
configure_file(${CMAKE_SOURCE_DIR}/dist/debian/changelog.in ${qm_docs}/changelog @ONLY)
add_custom_command(OUTPUT ${qm_docs}/quillmar.6.gz
  COMMAND ${QM_DOC_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/package_docs.py manpage $<TARGET_FILE:quillmar> ${qm_docs}/quillmar.6.gz
  DEPENDS quillmar ${CMAKE_SOURCE_DIR}/tools/package_docs.py VERBATIM)
add_custom_command(OUTPUT ${qm_docs}/changelog.gz
  COMMAND ${QM_DOC_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/package_docs.py gzip ${qm_docs}/changelog ${qm_docs}/changelog.gz
  DEPENDS ${qm_docs}/changelog ${CMAKE_SOURCE_DIR}/tools/package_docs.py VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${qm_docs}/quillmar.6.gz ${qm_docs}/changelog.gz)

# Strips an installed program in place (an install that is not through cpack strips too).
function(qm_install_stripped target destination)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
  if(CMAKE_STRIP)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\")")
  endif()
endfunction()
qm_install_stripped(quillmar ${QM_GAMES_DIR})
if(TARGET quillmar-webview)
  qm_install_stripped(quillmar-webview ${CMAKE_INSTALL_LIBEXECDIR}/quillmar)
endif()

# The installed resource store: the source tree's, with JSON white space dropped and pictures as
# lossless WebP where that is smaller (tools/pack_assets.py checks every one pixel for pixel).
# The web build and the build tree's program read the source tree's assets as they are.
set(qm_packed_assets ${CMAKE_BINARY_DIR}/packed-assets)
file(GLOB_RECURSE qm_asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packed-assets.stamp
  COMMAND ${QM_DOC_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/pack_assets.py ${CMAKE_SOURCE_DIR}/assets ${qm_packed_assets}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/packed-assets.stamp
  DEPENDS ${qm_asset_files} ${CMAKE_SOURCE_DIR}/tools/pack_assets.py VERBATIM)
add_custom_target(packed_assets ALL DEPENDS ${CMAKE_BINARY_DIR}/packed-assets.stamp)
install(DIRECTORY ${qm_packed_assets}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillmar/assets)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/quillmar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/icons/quillmar-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quillmar.png)
endforeach()
install(FILES ${qm_docs}/quillmar.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${qm_docs}/changelog.gz ${CMAKE_SOURCE_DIR}/dist/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmar)
install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quillmar)

set(CPACK_PACKAGE_NAME quillmar)
set(CPACK_PACKAGE_VENDOR "Quillmar developers")
set(CPACK_PACKAGE_CONTACT "${QM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual tile-matching puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
    "Tap two equal picture tiles; when a path of at most two turns through empty\ncells joins them, they vanish. 600 levels with timers, bomb tiles and sliding\nboards, props and unlockable picture themes.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmar)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program and the web view link (SDL2 and its image, text and sound
# parts, libcurl, OpenSSL, WebKitGTK) are read from the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
