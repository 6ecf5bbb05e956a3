# Set-up, build, run and test on Debian 12. `make run` and `make test` do everything they need.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

# Exactly the Debian packages that build, run and test need. The app decodes with zxing-cpp;
# libzbar-dev is only for the benchmarks, which compare the decoder against raw zbar.
DEPS := cmake ninja-build g++ pkg-config make \
	ccache qt6-base-dev qt6-base-private-dev qt6-pdf-dev qt6-multimedia-dev qt6-positioning-dev libqt6positioning6-plugins qt6-svg-dev libqt6svg6 qt6-qpa-plugins \
	gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
	libsqlite3-dev libpugixml-dev zlib1g-dev libzxing-dev libturbojpeg0-dev libqrencode-dev qrencode libtomlplusplus-dev libxml2-dev \
	libmicrohttpd-dev gnutls-bin nginx-light libbenchmark-dev \
	libzbar-dev \
	clang libclang-rt-14-dev \
	xvfb xauth fonts-dejavu-core fonts-bebas-neue fonts-roboto-slab chromium unzip \
	dpkg-dev file lintian desktop-file-utils appstream help2man

# Every build folder (and every clone on this machine) shares one compiler cache outside the tree.
CMAKE_LAUNCHER := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: deps configure build run test sanitize fuzz bench format images sounds screenshots package package-arch manpages

deps:
	@missing=""; for p in $(DEPS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_LAUNCHER)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The app, pointed at the quest server serving the demo event on 127.0.0.1:8642.
run: build
	BUILD=$(BUILD) tools/run-demo.sh

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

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

# larkway_VERSION_ARCH.deb (and one for each other package) in $(BUILD)/packages.
package: package-arch build
	rm -f $(BUILD)/packages/*.deb
	cmake --build $(BUILD) -j $(JOBS) --target package

# Only for this machine's architecture: the cross build is not set up (README, "Install").
package-arch:
	@if [ -n "$(ARCH)" ] && [ "$(ARCH)" != "$$(dpkg --print-architecture)" ]; then \
	  echo "make package builds for $$(dpkg --print-architecture) only; no cross build for $(ARCH) yet" >&2; \
	  exit 2; fi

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

# The manual pages, made again from the programs' --help (commit the result).
manpages: build
	packaging/make-manpages.sh $(BUILD) packaging
