# Installation under CMAKE_INSTALL_PREFIX and the Debian package (make deb).
include(GNUInstallDirs)

# The icon is painted at build time by the program's own drawing code, so the
# menu shows the same disc as the window.
set(KORVEL_ICON_SIZES 16 32 48 64 128 256)
set(KORVEL_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_executable(korvel-icons ${CMAKE_CURRENT_LIST_DIR}/korvel_icons.cpp)
target_link_libraries(korvel-icons PRIVATE korvel_ui)
target_compile_options(korvel-icons PRIVATE ${KORVEL_WARNINGS})
set(KORVEL_ICON_FILES)
foreach(size ${KORVEL_ICON_SIZES})
  list(APPEND KORVEL_ICON_FILES ${KORVEL_ICON_DIR}/korvel-${size}.png)
endforeach()
add_custom_command(OUTPUT ${KORVEL_ICON_FILES}
  COMMAND korvel-icons ${KORVEL_ICON_DIR}
  DEPENDS korvel-icons
  COMMENT "Painting Korvel's icons")
add_custom_target(korvel_icon_files ALL DEPENDS ${KORVEL_ICON_FILES})

install(TARGETS korvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/korvel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${KORVEL_ICON_SIZES})
  install(FILES ${KORVEL_ICON_DIR}/korvel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME korvel.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "${KORVEL_SUPPORT_MAIL}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvel <${KORVEL_SUPPORT_MAIL}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORVEL_SITE_ADDRESS}")
# The package carries the program, not its debugging symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Catalogue of a household's CDs and DVDs")
set(CPACK_PACKAGE_DESCRIPTION "Korvel keeps a household's catalogue of CDs and DVDs: who owns each disc, who has it now and when a lent disc must come back. The catalogue is a dBase IV table that other dBase tools open too.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared-library dependencies come from dpkg-shlibdeps; the translations
# give the standard buttons and dialogs their Russian texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
