# The hunt file reader and the feed it writes: larkway-organiser links it, and so does the fuzz
# target of the reader (the fuzz build leaves the servers out).
find_package(tomlplusplus REQUIRED)
add_library(organiser_hunt STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Hunt.cpp ${CMAKE_CURRENT_LIST_DIR}/Hunt.h
  ${CMAKE_CURRENT_LIST_DIR}/TomlNesting.cpp ${CMAKE_CURRENT_LIST_DIR}/TomlNesting.h
  ${CMAKE_CURRENT_LIST_DIR}/EventFolder.cpp ${CMAKE_CURRENT_LIST_DIR}/EventFolder.h)
target_include_directories(organiser_hunt PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(organiser_hunt PUBLIC larkway_core tomlplusplus::tomlplusplus
  PkgConfig::QRENCODE)
