# The Debian package (cpack -G DEB): the program folder as /opt/zunel, and around it what a plant
# PC needs: menu entries, icons, the udev rule for USB serial adapters, the SQL Server schema and
# the documentation. Those files belong to the component "paquete", which a plain
# `cmake --install` leaves out, so that it still lays out just a flat program folder.
set(ZUNEL_MANTENEDOR "Zunel <soporte@zunel.cl>" CACHE STRING "Maintainer field of the package")
set(dir_paquete ${PROJECT_SOURCE_DIR}/paquete)
set(solo_paquete COMPONENT paquete EXCLUDE_FROM_ALL)

install(FILES db/sqlserver/schema.sql DESTINATION /usr/share/zunel ${solo_paquete})
install(FILES ${dir_paquete}/zunel-pravik.desktop ${dir_paquete}/zunel-mirafen.desktop
        DESTINATION /usr/share/applications ${solo_paquete})
install(FILES ${dir_paquete}/zunel.directory DESTINATION /usr/share/desktop-directories
        ${solo_paquete})
install(FILES ${dir_paquete}/zunel.menu DESTINATION /etc/xdg/menus/applications-merged
        ${solo_paquete})
install(FILES console/qt/iconos/pravik.png DESTINATION /usr/share/icons/hicolor/64x64/apps
        RENAME zunel-pravik.png ${solo_paquete})
install(FILES configurator/iconos/mirafen.png DESTINATION /usr/share/icons/hicolor/64x64/apps
        RENAME zunel-mirafen.png ${solo_paquete})
install(FILES ${dir_paquete}/60-zunel-ftdi.rules DESTINATION /lib/udev/rules.d ${solo_paquete})
install(FILES ${dir_paquete}/lintian-overrides DESTINATION /usr/share/lintian/overrides
        RENAME zunel ${solo_paquete})

# Debian's documentation folder: the README, the copyright and a compressed changelog.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZUNEL_MANTENEDOR}")
configure_file(${dir_paquete}/changelog.in ${CMAKE_BINARY_DIR}/paquete/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/paquete/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/paquete/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/paquete/changelog)
add_custom_target(changelog_paquete ALL DEPENDS ${CMAKE_BINARY_DIR}/paquete/changelog.gz)
install(FILES README.md ${dir_paquete}/copyright ${CMAKE_BINARY_DIR}/paquete/changelog.gz
        DESTINATION /usr/share/doc/zunel ${solo_paquete})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zunel)
set(CPACK_PACKAGE_VENDOR Zunel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "acquisition, configuration and watchdog for a fruit cooling plant")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The Zunel plant acquisition system watches the refrigeration chambers of\n"
  "a fruit pre-cooling plant. pravik polls controllers and input modules as a\n"
  "Modbus RTU master on one or two serial lines and stores their readings in\n"
  "SQL Server or an embedded SQLite database. mirafen describes the plant and\n"
  "loads it into the web application. sostel keeps pravik running. The tools\n"
  "simplanta and simweb simulate a plant and its web pages.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_INSTALL_PREFIX /opt/zunel)
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/zunel)
# The package-only files have absolute destinations; DESTDIR puts them into the package's root.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified paquete)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not seen by dpkg-shlibdeps: the database drivers Qt loads as plugins, the ODBC driver for SQL
# Server and the tools of postinst. Qt's platform plugins (xcb, offscreen) and its ICO reader
# come with libqt6gui6, which the programs link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "adduser, libqt6sql6-sqlite, libqt6sql6-odbc, tdsodbc, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "setserial")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${dir_paquete}/postinst ${dir_paquete}/postrm ${dir_paquete}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
