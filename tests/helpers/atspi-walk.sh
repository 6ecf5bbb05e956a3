#!/usr/bin/env bash
# The app under a screen reader's eyes: a private D-Bus session with the AT-SPI registry, an X
# server, the demo hunt served on a free port, the real app started on a fresh device, and
# atspi-walk.py going through every screen. Usage: atspi-walk.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2

if [[ -z ${ATSPI_WALK_INNER:-} ]]; then
    export ATSPI_WALK_INNER=1
    # The D-Bus session inside the X server, so the registry it starts can make pointer events.
    exec xvfb-run -a -s "-screen 0 800x800x24" dbus-run-session -- "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

organiser="$build/tools/organiser/larkway-organiser"
hunt="$source_dir/tools/quest-server/demo/demo.toml"
"$organiser" sheet "$hunt" --images "$work/codes" -o "$work/codes.pdf" >/dev/null
"$organiser" serve "$hunt" --root "$work/event" --port 0 >"$work/server.log" 2>&1 &
server=$!
address=""
for _ in $(seq 100); do
    address=$(sed -n 's|^Board: \(http://[^/]*/\).*|\1|p' "$work/server.log" | head -n 1)
    [[ -n $address ]] && break
    kill -0 $server 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
    sleep 0.1
done
[[ -n $address ]] || { echo "the quest server printed no address" >&2; exit 1; }

unset QT_QPA_PLATFORM
# libxkbcommon-x11 strndup()s names that have no terminator, which strndup allows and the strict
# string check does not.
[[ -n ${ASAN_OPTIONS:-} ]] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export LARKWAY_QUEST_SERVER=$address LARKWAY_REACHABILITY_HOST=$address
export LARKWAY_PICTURES="$work/codes" LARKWAY_NMEA_LOG="$source_dir/tools/nmea/bandstand.nmea"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
"$build/larkway" --documents "$work/docs" --preferences "$work/preferences.ini" \
    --config "$work/none.conf" >"$work/app.log" 2>&1 &
app=$!
status=0
timeout 240 /usr/bin/python3 "$source_dir/tests/helpers/atspi-walk.py" "$work/codes" || status=$?
kill -0 $app 2>/dev/null || { echo "the app had ended:" >&2; cat "$work/app.log" >&2; status=1; }
exit $status
