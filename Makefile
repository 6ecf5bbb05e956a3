# Set-up, build, run and test on Debian 12. `make run` and `make test` do everything they need.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

# Exactly the Debian packages that build, run and test need: the libraries the code builds
# against (one list, for the host and, with :arm64 added, for the phone build) and the tools.
# The app decodes with zxing-cpp; libzbar-dev is only for the benchmarks, which compare the
# decoder against raw zbar.
LIB_DEPS := qt6-base-dev qt6-base-private-dev qt6-pdf-dev qt6-multimedia-dev qt6-positioning-dev \
	libqt6positioning6-plugins qt6-svg-dev libqt6svg6 qt6-qpa-plugins \
	libsqlite3-dev libpugixml-dev zlib1g-dev libzxing-dev libturbojpeg0-dev libqrencode-dev \
	libtomlplusplus-dev libxml2-dev libmicrohttpd-dev libgnutls28-dev \
	libzbar-dev \
	libbenchmark-dev
TOOL_DEPS := cmake ninja-build g++ lld pkg-config make ccache qrencode gnutls-bin nginx-light \
	gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
	clang libclang-rt-14-dev \
	xvfb xauth fonts-dejavu-core fonts-bebas-neue fonts-roboto-slab chromium unzip \
	dpkg-dev file lintian desktop-file-utils appstream help2man \
	at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0 qt6-l10n-tools qt6-translations-l10n
DEPS := $(TOOL_DEPS) $(LIB_DEPS)

# The phone build: ARCH=arm64 cross-builds in a folder of its own with the host's compiler for
# aarch64, the host's Qt tools and the arm64 libraries beside the host's (multiarch); the
# programs it builds run here under user-mode qemu.
HOST_ARCH := $(shell dpkg --print-architecture)
ARCH ?= $(HOST_ARCH)
ifneq ($(ARCH),$(HOST_ARCH))
ifneq ($(ARCH),arm64)
$(error ARCH=$(ARCH): only $(HOST_ARCH) and arm64 are built)
endif
CROSS_BUILD ?= build-$(ARCH)
# libzbar-dev pulls in ImageMagick's -dev packages, whose two architectures exclude each other:
# installing its arm64 one removes the host's. Only the benchmarks use it, and the phone build
# makes none.
CROSS_EXCLUDED := libzbar-dev
CROSS_DEPS := crossbuild-essential-$(ARCH) qemu-user-static \
	$(addsuffix :$(ARCH),$(filter-out $(CROSS_EXCLUDED),$(LIB_DEPS)))
CROSS_TOOLCHAIN := $(CURDIR)/cmake/aarch64-linux-gnu.cmake
# The core's tests that need no display and start no program: under qemu-user Qt cannot start
# one (its QProcess forks with clone(CLONE_PIDFD), which qemu refuses), so the interpreter and
# the feed are tried there through the fuzz targets' replays, on a real store.
CROSS_TESTS := tst_hexrecord tst_queststore tst_sqlite tst_feedtransaction tst_appendcursor \
	tst_barcodedecoder \
	fuzz_hexrecord_replay fuzz_interpreter_replay fuzz_feed_replay fuzz_decoder_replay
endif

# Every build folder (and every clone on this machine) shares one compiler cache outside the tree.
CMAKE_LAUNCHER := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# Lets the cache hold and reuse precompiled headers (nothing here uses __DATE__ or __TIME__).
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: deps configure build run test sanitize fuzz bench format images sounds screenshots package cross-deps cross-configure manpages translations

# Installs the packages of $(1) that are not installed yet.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y \
	    -o DPkg::Lock::Timeout=600 $$missing; \
	fi
endef

deps:
	$(call install_missing,$(DEPS))

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_LAUNCHER)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The app, pointed at the quest server serving the demo event on 127.0.0.1:8642.
run: build
	BUILD=$(BUILD) tools/run-demo.sh

ifeq ($(ARCH),$(HOST_ARCH))
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
else
# The core's tests, built for $(ARCH) and run under qemu.
test: cross-configure
	cmake --build $(CROSS_BUILD) -j $(JOBS) --target $(CROSS_TESTS)
	cd $(CROSS_BUILD) && ctest --output-on-failure -j $(JOBS) -R '^($(subst $(eval) ,|,$(strip $(CROSS_TESTS))))$$'
endif

# The app and every test with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer,
# in a build folder of their own.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize: deps
	@[ -f $(ASAN_BUILD)/build.ninja ] || cmake -S . -B $(ASAN_BUILD) -G Ninja $(CMAKE_LAUNCHER) -DLARKWAY_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS from the seed corpus in fuzz/corpus (clang and libFuzzer).
fuzz: deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja $(CMAKE_LAUNCHER) \
	  -DLARKWAY_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh

# larkway_VERSION_ARCH.deb (and one for each other package) in $(BUILD)/packages, or for
# ARCH=arm64 in $(CROSS_BUILD)/packages.
ifeq ($(ARCH),$(HOST_ARCH))
package: build
	rm -f $(BUILD)/packages/*.deb
	cmake --build $(BUILD) -j $(JOBS) --target package
else
# DEB_HOST_ARCH: dpkg-shlibdeps looks up the libraries of the package's architecture.
package: cross-configure
	rm -f $(CROSS_BUILD)/packages/*.deb
	cmake --build $(CROSS_BUILD) -j $(JOBS)
	cd $(CROSS_BUILD) && DEB_HOST_ARCH=$(ARCH) cpack

cross-deps:
	@case " $$(dpkg --print-foreign-architectures | tr '\n' ' ') " in *" $(ARCH) "*) ;; \
	  *) echo "Adding the $(ARCH) architecture"; $(SUDO) dpkg --add-architecture $(ARCH) ;; esac
	$(call install_missing,$(CROSS_DEPS))

cross-configure: cross-deps
	@[ -f $(CROSS_BUILD)/build.ninja ] || cmake -S . -B $(CROSS_BUILD) -G Ninja $(CMAKE_LAUNCHER) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CROSS_TOOLCHAIN)
endif

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; $$b; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# The committed assets, made again from their sources (needs librsvg2-bin, sox and lame).
images:
	resources/make-images.sh

sounds:
	resources/sounds/make-sounds.sh

# Pictures of both layouts for the README, rendered offscreen from a fresh device.
screenshots: build
	tools/screenshots.sh $(BUILD)/larkway docs/screenshots

# The catalogues in translations/ brought up to the sources' texts: new ones come in unfinished
# for their translation, dropped ones go (the translations_complete test finds both).
translations: deps
	/usr/lib/qt6/bin/lupdate -locations none -no-obsolete src -ts translations/*.ts

# The manual pages, made again from the programs' --help (commit the result).
manpages: build
	packaging/make-manpages.sh $(BUILD) packaging
