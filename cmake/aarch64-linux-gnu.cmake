# Cross build for arm64 phones on a Debian host with the arm64 libraries beside its own
# (multiarch: `make package ARCH=arm64` installs them). The target's libraries, headers and
# CMake packages come from /usr/lib/aarch64-linux-gnu; moc, rcc and uic are the host's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Both architectures share / and /usr/include, so there is no sysroot: the multiarch folder
# keeps the target's libraries apart, and pkg-config reads the target's files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Qt's build tools run on the host: its Qt6HostInfo and *Tools packages, under /usr.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
  OUTPUT_VARIABLE host_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${host_multiarch}/cmake)

# Tests and anything else CMake runs of the target's go through user-mode qemu.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /)
