# Set-up, build, run and test on Debian 12. `make run` and `make test` do everything they need.
BUILD ?= build
JOBS ?= $(shell nproc)

# Exactly the Debian packages that build, run and test need.
DEPS := cmake ninja-build g++ pkg-config make \
	qt6-base-dev qt6-multimedia-dev qt6-positioning-dev libqt6positioning6-plugins qt6-svg-dev libqt6svg6 qt6-qpa-plugins \
	gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
	libsqlite3-dev libpugixml-dev zlib1g-dev libzbar-dev libqrencode-dev qrencode \
	libcpp-httplib-dev libbenchmark-dev \
	xvfb xauth fonts-dejavu-core fonts-bebas-neue fonts-roboto-slab

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

.PHONY: deps configure build run test bench format images sounds screenshots

deps:
	@missing=""; for p in $(DEPS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The app, pointed at the quest server serving the demo event on 127.0.0.1:8642.
run: build
	BUILD=$(BUILD) tools/run-demo.sh

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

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
