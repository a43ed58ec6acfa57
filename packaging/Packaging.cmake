# SPDX-License-Identifier: GPL-3.0-or-later
# Installation under CMAKE_INSTALL_PREFIX and the Debian package (make deb).
#
# The prefix is baked into the program: a copy that runs from
# CMAKE_INSTALL_PREFIX/bin is the installed one and keeps its settings in the
# user's configuration folder. Build with the prefix you install to (make deb
# builds with /usr).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)

set(KORVEL_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(KORVEL_MAINTAINER "Korvel <${KORVEL_SUPPORT_MAIL}>")
set(KORVEL_METAINFO_ID org.example.korvel)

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

# The changelog and the AppStream releases come from CHANGELOG.md.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/korvel.metainfo.xml.in
  ${CMAKE_CURRENT_LIST_DIR}/copyright)
korvel_read_changelog(${CMAKE_SOURCE_DIR}/CHANGELOG.md "${KORVEL_MAINTAINER}")
if(NOT KORVEL_DEBIAN_CHANGELOG MATCHES "^korvel \\(${PROJECT_VERSION}\\)")
  message(FATAL_ERROR "CHANGELOG.md does not begin with version ${PROJECT_VERSION}")
endif()
file(WRITE ${KORVEL_PACKAGE_DIR}/changelog "${KORVEL_DEBIAN_CHANGELOG}")
# Addresses that are only placeholders (example.org and the like) stay out of
# the package: the AppStream file names a home page only when there is one.
set(KORVEL_METAINFO_URLS "")
set(KORVEL_HAS_HOME_PAGE OFF)
if(NOT KORVEL_SITE_ADDRESS MATCHES "[./]example\\.(org|com|net)(/|$)")
  set(KORVEL_HAS_HOME_PAGE ON)
  string(APPEND KORVEL_METAINFO_URLS "  <url type=\"homepage\">${KORVEL_SITE_ADDRESS}</url>\n")
endif()
if(NOT KORVEL_MESSENGER_PAGE MATCHES "[./]example\\.(org|com|net)(/|$)")
  string(APPEND KORVEL_METAINFO_URLS "  <url type=\"contact\">${KORVEL_MESSENGER_PAGE}</url>\n")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvel.metainfo.xml.in
  ${KORVEL_PACKAGE_DIR}/${KORVEL_METAINFO_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${KORVEL_PACKAGE_DIR}/copyright @ONLY)

# Compressed as Debian wants them: the most, without a time stamp.
find_program(KORVEL_GZIP gzip REQUIRED)
set(KORVEL_GZIPPED)
foreach(source changelog ${CMAKE_SOURCE_DIR}/docs/man/korvel.1 ${CMAKE_SOURCE_DIR}/docs/man/korvel-sql.1)
  get_filename_component(name ${source} NAME)
  if(NOT IS_ABSOLUTE ${source})
    set(source ${KORVEL_PACKAGE_DIR}/${source})
  endif()
  add_custom_command(OUTPUT ${KORVEL_PACKAGE_DIR}/${name}.gz
    COMMAND ${KORVEL_GZIP} -9nc ${source} > ${KORVEL_PACKAGE_DIR}/${name}.gz
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  list(APPEND KORVEL_GZIPPED ${KORVEL_PACKAGE_DIR}/${name}.gz)
endforeach()
add_custom_target(korvel_package_files ALL DEPENDS ${KORVEL_ICON_FILES} ${KORVEL_GZIPPED})

install(TARGETS korvel korvel-sql RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's version notes (.comment) are of no use to a running program
# and Debian's packages leave them out; the installed copies lose them.
find_program(KORVEL_OBJCOPY objcopy REQUIRED)
foreach(program korvel korvel-sql)
  install(CODE "execute_process(COMMAND \"${KORVEL_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
      COMMAND_ERROR_IS_FATAL ANY)")
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/korvel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KORVEL_PACKAGE_DIR}/${KORVEL_METAINFO_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${KORVEL_ICON_SIZES})
  install(FILES ${KORVEL_ICON_DIR}/korvel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME korvel.png)
endforeach()
install(FILES ${KORVEL_PACKAGE_DIR}/korvel.1.gz ${KORVEL_PACKAGE_DIR}/korvel-sql.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KORVEL_PACKAGE_DIR}/copyright ${KORVEL_PACKAGE_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvel)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/korvel.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME korvel)

# What make test checks on the files the package installs, when the tools are there.
find_program(KORVEL_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(KORVEL_DESKTOP_FILE_VALIDATE)
  add_test(NAME package_desktop_entry_is_valid
    COMMAND ${KORVEL_DESKTOP_FILE_VALIDATE} ${CMAKE_CURRENT_LIST_DIR}/korvel.desktop)
endif()
find_program(KORVEL_APPSTREAMCLI appstreamcli)
if(KORVEL_APPSTREAMCLI)
  add_test(NAME package_metainfo_is_valid
    COMMAND ${KORVEL_APPSTREAMCLI} validate --no-net --pedantic
            ${KORVEL_PACKAGE_DIR}/${KORVEL_METAINFO_ID}.metainfo.xml)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "${KORVEL_SUPPORT_MAIL}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVEL_MAINTAINER}")
if(KORVEL_HAS_HOME_PAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORVEL_SITE_ADDRESS}")
endif()
# The package carries the program; its debugging symbols go to a package of
# their own, korvel-dbgsym (korvel-dbgsym_<version>_<arch>.ddeb), as Debian's
# packages do. CPack splits them off the installed programs and strips those
# itself, so the files must reach it unstripped (no CPACK_STRIP_FILES), built
# with -g (RelWithDebInfo, as make deb builds).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/MendDebugPackage.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of a household's CDs and DVDs")
# Lines of at most 80 columns, as dpkg shows them.
# The summary above is the first line; these are the lines below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Korvel keeps a household's catalogue of compact discs and DVDs: who owns
each disc, who has it now and when a lent disc must come back. It filters
and sorts the list, finds a disc by the first letters of its title and
reminds at start-up of discs that were not returned in time.
.
The catalogue is a dBase IV table with a memo file, which other dBase tools
and LibreOffice open too. The program's windows are in Russian.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared-library dependencies come from dpkg-shlibdeps; the translations
# give the standard buttons and dialogs their Russian texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)

# lintian on the package that make deb built, when lintian is installed.
find_program(KORVEL_LINTIAN lintian)
if(KORVEL_LINTIAN)
  add_test(NAME package_passes_lintian
    COMMAND ${CMAKE_COMMAND} -DLINTIAN=${KORVEL_LINTIAN} -DBINARY_DIR=${CMAKE_BINARY_DIR}
            -DPREFIX=${CMAKE_INSTALL_PREFIX}
            -P ${CMAKE_CURRENT_LIST_DIR}/RunLintian.cmake)
  set_tests_properties(package_passes_lintian PROPERTIES TIMEOUT 600
    SKIP_REGULAR_EXPRESSION "lintian: this build is for")
endif()
