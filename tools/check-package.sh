#!/usr/bin/env bash
# Checks the packages `make package` built as a user would meet them: lintian finds no error,
# apt installs them, the launcher entry and the AppStream metainfo validate where they were
# installed, and the installed app starts from the PATH with the source tree out of its reach.
# `tools/check-package.sh arm64` checks the packages `make package ARCH=arm64` built instead:
# lintian, then the programs unpacked from them run under qemu-aarch64-static, offscreen.
# Needs root (it installs the packages and mounts over the tree): asks sudo when not.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"
tree=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob

# The phone's packages: they cannot be installed beside the host's, so each is unpacked into a
# folder of its own and its programs run from there under the emulator.
check_foreign() {
    local arch=$1 packages=$tree/build-$1/packages
    local debs=("$packages"/*_"$arch".deb)
    [ ${#debs[@]} -eq 2 ] || {
        echo "want larkway and larkway-organiser in $packages: run make package ARCH=$arch" >&2
        exit 1
    }
    local root home deb
    root=$(mktemp -d)
    home=$(mktemp -d)
    trap 'rm -rf "$root" "$home"' EXIT
    for deb in "${debs[@]}"; do
        echo "== lintian $(basename "$deb")"
        lintian --fail-on error "$deb"
        [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ]
        # dpkg-shlibdeps found the libraries of the package's own architecture.
        dpkg-deb -f "$deb" Depends | grep -q 'libqt6core6' || {
            echo "$(basename "$deb") does not depend on Qt: $(dpkg-deb -f "$deb" Depends)" >&2
            exit 1
        }
        dpkg-deb -x "$deb" "$root"
    done
    file -L "$root/usr/bin/larkway" "$root/usr/bin/larkway-organiser" | grep -c 'ARM aarch64' |
        grep -qx 2
    local run=(qemu-aarch64-static -L /)
    echo "== larkway --version under ${run[*]}"
    local version
    version=$(dpkg-deb -f "$packages"/larkway_*_"$arch".deb Version)
    [ "$("${run[@]}" "$root/usr/bin/larkway" --version)" = "larkway $version" ]
    echo "== larkway --self-test (and the organiser's sheet) offscreen, the source tree hidden"
    mkdir "$home/hunt"
    cp -r "$tree/tools/quest-server/demo/demo.toml" "$tree/tools/quest-server/demo/logos" \
        "$home/hunt/"
    unshare --mount --propagation private sh -c '
        mount -t tmpfs none "$1" && cd / && shift &&
        export HOME="$1" XDG_RUNTIME_DIR="$1" QT_QPA_PLATFORM=offscreen \
            QT_LOGGING_RULES="*.debug=false" && unset XDG_CONFIG_HOME XDG_DATA_HOME &&
        timeout 300 qemu-aarch64-static -L / "$2/usr/bin/larkway" --self-test &&
        qemu-aarch64-static -L / "$2/usr/bin/larkway-organiser" check "$1/hunt/demo.toml" &&
        qemu-aarch64-static -L / "$2/usr/bin/larkway-organiser" sheet "$1/hunt/demo.toml" \
            -o "$1/codes.pdf" && [ -s "$1/codes.pdf" ]' sh "$tree" "$home" "$root"
    [ -f "$home/.config/Larkway/Larkway/preferences.ini" ]
    echo "$arch package checks passed"
    exit 0
}
[ "${1:-}" = arm64 ] && check_foreign arm64

packages=${1:-$tree/build/packages}
debs=("$packages"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "no package in $packages: run make package" >&2; exit 1; }

for deb in "${debs[@]}"; do
    echo "== lintian --pedantic $(basename "$deb")"
    # No error, and no warning either: infos and pedantic tags are shown, not failed on.
    lintian --pedantic --fail-on error,warning "$deb"
done

echo "== what a full install brings in"
# Installed with Recommends, nothing may start a modem or Wi-Fi service.
for deb in "${debs[@]}"; do
    wanted=$(dpkg-deb -f "$deb" Depends Recommends | sed -n 's/^[A-Za-z]*: //p' | tr ',|' '\n\n' |
        sed 's/(.*)//; s/:any//; s/ //g' | sed '/^$/d')
    # shellcheck disable=SC2086
    pulled=$(apt-cache depends --recurse --no-suggests --no-conflicts --no-breaks --no-replaces \
        --no-enhances $wanted 2>/dev/null | grep -E '^[a-z0-9]' | sort -u)
    if grep -qxE 'modemmanager|wpasupplicant' <<<"$pulled"; then
        echo "$(basename "$deb") pulls $(grep -xE 'modemmanager|wpasupplicant' <<<"$pulled" | xargs)" >&2
        exit 1
    fi
done

echo "== apt-get install"
# The Recommends (Wayland) are for phones; the CI machine needs none. On a shared machine
# another apt may hold the lock for a while: wait for it rather than fail.
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --reinstall \
    -o DPkg::Lock::Timeout=600 \
    "${debs[@]}" >/dev/null

echo "== installed files"
desktop=(/usr/share/applications/example.larkway.Larkway.desktop)
metainfo=(/usr/share/metainfo/example.larkway.Larkway.metainfo.xml)
desktop-file-validate "${desktop[@]}"
appstreamcli validate --no-net "${metainfo[@]}"
for size in 48x48 64x64 128x128 256x256 512x512 scalable; do
    ls /usr/share/icons/hicolor/$size/apps/example.larkway.Larkway.* >/dev/null
done

echo "== larkway --version"
version=$(dpkg-query -W -f='${Version}' larkway)
[ "$(command -v larkway)" = /usr/bin/larkway ]
[ "$(larkway --version)" = "larkway $version" ] || {
    echo "larkway --version says '$(larkway --version)', the package $version" >&2
    exit 1
}
if strings /usr/bin/larkway | grep -qF "$tree"; then
    echo "/usr/bin/larkway names the source tree $tree" >&2
    exit 1
fi

echo "== larkway --self-test (and the organiser's sheet), the source tree hidden"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
organiser=
if dpkg-query -W larkway-organiser >/dev/null 2>&1; then
    organiser=yes
    mkdir "$home/hunt"
    cp -r "$tree/tools/quest-server/demo/demo.toml" "$tree/tools/quest-server/demo/logos" \
        "$home/hunt/"
fi
# A mount namespace of its own, with an empty folder over the tree: nothing else sees it gone.
unshare --mount --propagation private sh -c '
    mount -t tmpfs none "$1" && cd / &&
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$2" XDG_RUNTIME_DIR="$2" \
        QT_LOGGING_RULES="*.debug=false" timeout 120 xvfb-run -a larkway --self-test &&
    if [ -n "$3" ]; then
        larkway-organiser check "$2/hunt/demo.toml" &&
        larkway-organiser sheet "$2/hunt/demo.toml" -o "$2/codes.pdf" && [ -s "$2/codes.pdf" ]
    fi' sh "$tree" "$home" "$organiser"
# Preferences and documents went to the user's standard places.
[ -f "$home/.config/Larkway/Larkway/preferences.ini" ]
[ -d "$home/.local/share/Larkway/Larkway/Documents" ]
echo "package checks passed"
