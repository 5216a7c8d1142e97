# What `cmake --install` puts where, and the Debian package built from it
# (`cmake --build --preset release --target package`): the three programs,
# the English catalogue (installed by cmake/Translations.cmake), the desktop entry, the MIME types of the encrypted names, the icons, the
# AppStream metadata and a manual page for each program. The package's
# dependencies are found by dpkg-shlibdeps; the desktop and MIME databases are
# refreshed by the triggers of desktop-file-utils and shared-mime-info.

include(GNUInstallDirs)

install(TARGETS telvarin telvarin-crypt telvarin-info RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The readers loaded on first use (src/formats/codecs_module.h).
install(TARGETS telvarin_codecs LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/telvarin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/telvarin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/telvarin-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME telvarin.xml)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.telvarin.viewer.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/telvarin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/telvarin-encrypted-image.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME application-x-telvarin-encrypted-image.svg)
install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/telvarin-encrypted-video.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME application-x-telvarin-encrypted-video.svg)

# Manual pages are installed compressed, as Debian keeps them.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(page telvarin telvarin-crypt telvarin-info)
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1 > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1)
  list(APPEND man_pages ${gz})
endforeach()
# The viewer's page in Spanish too, its own language.
set(man_es ${PROJECT_BINARY_DIR}/man/es/telvarin.1.gz)
add_custom_command(OUTPUT ${man_es}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man/es
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/man/es/telvarin.1 > ${man_es}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/es/telvarin.1)
add_custom_target(man_pages ALL DEPENDS ${man_pages} ${man_es})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${man_es} DESTINATION ${CMAKE_INSTALL_MANDIR}/es/man1)

# What Debian asks of every package's documentation folder: the machine-readable
# copyright and the changelog, compressed (a native package: changelog.gz).
set(changelog_gz ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(package_docs ALL DEPENDS ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/telvarin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Telvarin developers <dev@telvarin.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fast picture viewer with encrypted files")
# The long description only: CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Browses folders of pictures (a list on the right, the picture fitted on the
left), walks through pictures and on into the next folder, plays videos and
slideshows, shows EXIF, rotates and shrinks JPEG pictures keeping their EXIF,
and encrypts any file in place with a password; encrypted pictures are viewed
without ever reaching the disk in the clear. Speaks Spanish and English.
Includes telvarin-crypt and telvarin-info for the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins the program loads at run time, which dpkg-shlibdeps cannot see.
# qt6-translations-l10n: Qt's own catalogues, so the standard buttons follow the language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-libav, gstreamer1.0-plugins-bad")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
