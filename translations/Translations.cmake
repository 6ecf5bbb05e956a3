# The app's translations: translations/larkway_<language>.ts, compiled by lrelease at build time
# and built into larkway_core as :/i18n/larkway_<language>.qm. lrelease is a program of the host
# (qt6-l10n-tools), so a cross build runs the host's, as it does moc and rcc.
find_program(LARKWAY_LRELEASE lrelease
  HINTS ${QT_HOST_PATH}/lib/qt6/bin /usr/lib/qt6/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(LARKWAY_LUPDATE lupdate
  HINTS ${QT_HOST_PATH}/lib/qt6/bin /usr/lib/qt6/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)

file(GLOB LARKWAY_TS_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/translations/*.ts)
set(LARKWAY_QM_FILES)
foreach(ts ${LARKWAY_TS_FILES})
  get_filename_component(stem ${ts} NAME_WE)
  set(qm ${CMAKE_BINARY_DIR}/translations/${stem}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${LARKWAY_LRELEASE} -silent -nounfinished ${ts} -qm ${qm}
    DEPENDS ${ts} VERBATIM)
  list(APPEND LARKWAY_QM_FILES ${qm})
endforeach()

qt_add_resources(larkway_core larkway_translations
  PREFIX "/i18n"
  BASE ${CMAKE_BINARY_DIR}/translations
  FILES ${LARKWAY_QM_FILES})
