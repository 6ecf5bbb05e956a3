#!/usr/bin/env bash
# Checks the packages `make package` built as a user would meet them: lintian finds no error,
# apt installs them, the launcher entry and the AppStream metainfo validate where they were
# installed, and the installed app starts from the PATH with the source tree out of its reach.
# Needs root (it installs the packages and mounts over the tree): asks sudo when not.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"
tree=$(cd "$(dirname "$0")/.." && pwd)
packages=${1:-$tree/build/packages}
shopt -s nullglob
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
# The Recommends (Wayland) are for phones; the CI machine needs none.
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --reinstall \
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
