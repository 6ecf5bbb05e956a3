# `make package`: Debian packages built by CPack, one per component. The app installs under
# /usr with its launcher entry, AppStream metainfo, icons and manual page.
include(GNUInstallDirs)

set(LARKWAY_APP_ID example.larkway.Larkway)
# The release's date, for the metainfo and for the changelog: change both with the version.
set(LARKWAY_RELEASE_DATE 2026-12-18)
set(LARKWAY_RELEASE_DATE_RFC2822 "Fri, 18 Dec 2026 12:00:00 +0000")
set(LARKWAY_MAINTAINER "The Larkway developers <dev@larkway.example>")
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)


configure_file(${packaging}/larkway.desktop.in ${staged}/${LARKWAY_APP_ID}.desktop @ONLY)
configure_file(${packaging}/larkway.metainfo.xml.in ${staged}/${LARKWAY_APP_ID}.metainfo.xml
  @ONLY)

# Debian wants the changelog and manual pages compressed, without a time stamp in the gzip
# header, so that the package builds the same twice.
function(larkway_gzip source target)
  add_custom_command(OUTPUT ${target} COMMAND gzip -9nc ${source} > ${target}
    DEPENDS ${source} VERBATIM)
endfunction()

# One package: the programs it carries into /usr/bin, and the copyright file and changelog
# every package has in /usr/share/doc/<package>. The description's first line is the summary.
set(LARKWAY_DEB_COMPONENTS)
function(larkway_deb component package programs description)
  set(LARKWAY_PACKAGE ${package})
  configure_file(${packaging}/changelog.in ${staged}/${package}/changelog @ONLY)
  larkway_gzip(${staged}/${package}/changelog ${staged}/${package}/changelog.gz)
  add_custom_target(${package}_changelog ALL DEPENDS ${staged}/${package}/changelog.gz)
  install(FILES ${packaging}/copyright ${staged}/${package}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_DESCRIPTION "${description}" PARENT_SCOPE)
  set(LARKWAY_DEB_COMPONENTS ${LARKWAY_DEB_COMPONENTS} ${component} PARENT_SCOPE)
endfunction()

larkway_deb(app larkway larkway "organised QR scavenger hunts on the phone
Teams scan the Quest Codes placed around an event; Larkway keeps the score,
hands out challenges (trivia, action, multiple choice, photo, drawing and GPS
check-in) and counts the hunt down. On a Linux phone it fills the screen.")
# The organiser's program, where it is built, as a package of its own.
if(TARGET larkway-organiser)
  larkway_deb(organiser larkway-organiser larkway-organiser "organiser's kit for Larkway hunts
larkway-organiser turns a hunt written as one TOML file into what an event
needs: it checks the file, writes the feed and logos, prints the Quest Codes
as a PDF, and serves the event to the phones with a live board of the teams'
photos.")
  # The sheet is drawn in the app's faces.
  set(CPACK_DEBIAN_ORGANISER_PACKAGE_DEPENDS "fonts-bebas-neue, fonts-roboto-slab")
endif()
install(FILES ${staged}/${LARKWAY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT app)
install(FILES ${staged}/${LARKWAY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT app)
foreach(size 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/larkway-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${LARKWAY_APP_ID}.png COMPONENT app)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/svg/lw_logo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${LARKWAY_APP_ID}.svg COMPONENT app)
# The manual pages are made from the programs' --help by `make manpages` and committed.
larkway_gzip(${packaging}/larkway.6 ${staged}/larkway.6.gz)
add_custom_target(larkway_manual ALL DEPENDS ${staged}/larkway.6.gz)
install(FILES ${staged}/larkway.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT app)
if(TARGET larkway-organiser)
  larkway_gzip(${packaging}/larkway-organiser.1 ${staged}/larkway-organiser.1.gz)
  add_custom_target(larkway_organiser_manual ALL DEPENDS ${staged}/larkway-organiser.1.gz)
  install(FILES ${staged}/larkway-organiser.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT organiser)
endif()
# What the binary does not link but needs at run time: the faces it draws with, the camera's
# GStreamer elements, and Qt's position plugins (GeoClue, NMEA).
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "fonts-bebas-neue, fonts-roboto-slab, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, libqt6positioning6-plugins")
# Native Wayland on the phone shells; Qt's own catalogues, for the words of the Open Image
# dialog in the app's language. The position service behind Qt's GeoClue plugin is only
# suggested: geoclue-2.0 recommends ModemManager and wpa_supplicant, which a desktop installing
# with Recommends would otherwise get running; the phone shells bring GeoClue themselves.
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_APP_PACKAGE_SUGGESTS "geoclue-2.0")
# Debian keeps section games for programs in /usr/games; the launcher category says Game.
set(CPACK_DEBIAN_APP_PACKAGE_SECTION misc)

set(CPACK_GENERATOR DEB)
# CPack names the host's architecture; a cross build's packages carry the target's.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE LARKWAY_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${LARKWAY_DEB_ARCH})
endif()
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LARKWAY_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LARKWAY_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL https://larkway.example/)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${LARKWAY_DEB_COMPONENTS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
