#!/usr/bin/env bash
# Local play: serves the demo hunt (tools/quest-server/demo/demo.toml) on loopback with its
# board, writes printable code images, and opens the app pointed at the server. The server
# stops when the app closes.
# LARKWAY_APP names another app to open: LARKWAY_APP=larkway plays against the installed one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
port=${LARKWAY_DEMO_PORT:-8642}
codes="$build/demo-codes"

organiser="$build/tools/organiser/larkway-organiser"
hunt=tools/quest-server/demo/demo.toml
# The folder is the build's own; images from before the kit marked its images would be refused.
rm -rf "$codes"
"$organiser" sheet "$hunt" --images "$codes" -o "$build/demo-codes.pdf" >/dev/null
codes=$(cd "$codes" && pwd)
# The feed and logos are written from the hunt file into the served folder at every start.
"$organiser" serve "$hunt" --root "$build/demo-event" --port "$port" \
    >"$build/quest-server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT

# The board needs the organiser's key, which serve prints (and keeps in the event folder).
board=""
for _ in $(seq 50); do
    board=$(sed -n 's/^Board: //p' "$build/quest-server.log" | head -n 1)
    [[ -n $board ]] && break
    kill -0 $server 2>/dev/null || { cat "$build/quest-server.log" >&2; exit 1; }
    sleep 0.1
done
echo "Quest server on http://127.0.0.1:$port/ (log: $build/quest-server.log)"
echo "The board of the teams' photos: ${board:-see $build/quest-server.log}"
echo "Printable Quest Codes for the demo hunt: $build/demo-codes.pdf, one image each in $codes/"
echo "  No camera here: tap the scan button, then \"Open Image…\" and pick a code image."

export LARKWAY_QUEST_SERVER="http://127.0.0.1:$port/"
export LARKWAY_REACHABILITY_HOST="http://127.0.0.1:$port/"
export LARKWAY_PICTURES="$codes"
# The desktop has no GPS: stand at the demo's check-in place unless told otherwise
# (LARKWAY_NMEA_LOG=tools/nmea/far-away.nmea, another log, or serial:/dev/ttyUSB0 for a receiver).
nmea=${LARKWAY_NMEA_LOG:-tools/nmea/bandstand.nmea}
[[ $nmea == serial:* || $nmea == /* ]] || nmea="$PWD/$nmea"
export LARKWAY_NMEA_LOG="$nmea"
echo "Position: $LARKWAY_NMEA_LOG"
"${LARKWAY_APP:-$build/larkway}" "$@"
