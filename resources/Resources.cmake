# The app's images and sounds, compiled into larkway_core as :/images/<name> and :/sounds/<name>.
# The PNGs and mp3s are committed; `make images` and `make sounds` make them again from the
# sources in resources/svg and resources/sounds/make-sounds.sh.
file(GLOB LARKWAY_IMAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/images/*.png)
file(GLOB LARKWAY_SOUND_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/sounds/*.mp3)

qt_add_resources(larkway_core larkway_images
  PREFIX "/images"
  BASE ${CMAKE_SOURCE_DIR}/resources/images
  FILES ${LARKWAY_IMAGE_FILES})
qt_add_resources(larkway_core larkway_sounds
  PREFIX "/sounds"
  BASE ${CMAKE_SOURCE_DIR}/resources/sounds
  FILES ${LARKWAY_SOUND_FILES})
