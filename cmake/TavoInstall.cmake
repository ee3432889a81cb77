# What an installation holds, and the Debian package made of it (cpack -G DEB).
#
#   bin/                          tavo-host, tavo-batch
#   lib/<arch>/tavo/              libsuite.so, libtavo.so, libtavo_qt.so: seen by tavo's programs
#                                 only, through their run path
#   share/doc/tavo/               the README and docs/, the copyright and the changelog
#   share/man/man1/               tavo-host(1), tavo-batch(1), made from docs/host.md
#   share/applications/           the desktop menu's entry, in Spanish
#   share/icons/hicolor/scalable/apps/tavo.svg

set(tavo_private_libraries suite tavo)
if(TARGET tavo_qt)
  list(APPEND tavo_private_libraries tavo_qt)
endif()
set_target_properties(tavo-host PROPERTIES INSTALL_RPATH "$ORIGIN/${TAVO_BINDIR_TO_PRIVATE_LIBDIR}")
set_target_properties(${tavo_private_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS tavo-host tavo-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${tavo_private_libraries} LIBRARY DESTINATION ${TAVO_INSTALL_PRIVATE_LIBDIR})

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/tavo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tavo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian keeps man pages and changelogs compressed, without names or times in the gzip header.
find_program(TAVO_PANDOC pandoc)
find_program(TAVO_GZIP gzip)
if(TAVO_PANDOC AND TAVO_GZIP)
  set(man_pages)
  foreach(page tavo-host tavo-batch)
    set(man_page ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(
      OUTPUT ${man_page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${PROJECT_SOURCE_DIR}/packaging/make-man ${page} ${PROJECT_VERSION}
              ${PROJECT_SOURCE_DIR}/docs/host.md ${CMAKE_BINARY_DIR}/man/${page}.1
      COMMAND ${TAVO_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/${page}.1
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/host.md ${PROJECT_SOURCE_DIR}/packaging/make-man
      COMMENT "Manual page ${page}(1)")
    list(APPEND man_pages ${man_page})
  endforeach()
  set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(
    OUTPUT ${changelog}
    COMMAND ${TAVO_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
  add_custom_target(tavo_manual ALL DEPENDS ${man_pages} ${changelog})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  message(STATUS "pandoc or gzip not found: no manual pages (scripts/install-deps installs them)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tavo")
set(CPACK_PACKAGE_CONTACT "tavo developers <dev@tavo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration assistants of a multi-module business suite")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries' run paths lead dpkg-shlibdeps to tavo's own libraries; what they need of the
# system becomes Depends. Qt's own dialogs speak Spanish only with the translations installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/${TAVO_INSTALL_PRIVATE_LIBDIR})
if(TARGET tavo_qt)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
endif()
# The long description, in English and in Spanish (CPack indents its lines and marks the blank
# one, as Debian asks).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tavo is the configuration-assistant module of a business suite (accounting,
inventory, payables and receivables, payroll). From one menu tree its
assistants record where every data file lives, install the application from
its archives, run the data-file utilities, edit the installation INI file,
import employees, generate the annual calendars and update the counters.
The package holds the suite's host program with the assistants (tavo-host),
on the desktop or unattended from a script, and the runner of the batch
files the assistants write (tavo-batch).

tavo es el módulo de asistentes de configuración de una suite de gestión
(contabilidad, inventarios, cuentas por pagar y por cobrar, nómina). Desde un
solo árbol de menú sus asistentes registran dónde vive cada archivo de datos,
instalan la aplicación desde sus archivos comprimidos, corren las utilidades
de archivos de datos, editan el archivo INI de la instalación, importan
empleados, generan los calendarios anuales y actualizan los consecutivos.")
include(CPack)
