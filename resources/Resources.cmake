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
# The pictures with words on them in German, under the same names in :/images/de: imageNamed
# picks them where the app's locale is German.
file(GLOB LARKWAY_IMAGE_FILES_DE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/images/de/*.png)
qt_add_resources(larkway_core larkway_images_de
  PREFIX "/images/de"
  BASE ${CMAKE_SOURCE_DIR}/resources/images/de
  FILES ${LARKWAY_IMAGE_FILES_DE})
