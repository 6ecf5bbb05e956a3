#!/usr/bin/env bash
# Renders the window offscreen for each layout, from a fresh documents folder and preference file,
# plus one with a hunt whose time has run out (the time's-up popup).
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen

shot() { # name height [preference file]
    local prefs=${3:-$tmp/$1.ini}
    mkdir -p "$tmp/$1-docs"
    "$app" --screen-height "$2" --documents "$tmp/$1-docs" --preferences "$prefs" \
        --screenshot "$out/$1.png"
}

shot layout-480 480
shot layout-568 568
printf '[General]\ntimerDate=2020-01-01T00:00:00.000Z\n' >"$tmp/expired.ini"
shot times-up-568 568 "$tmp/expired.ini"
# A hunt with an hour and a half to go, counting down.
printf '[General]\ntimerDate=%s\n' "$(date -u -d '+90 min' +%Y-%m-%dT%H:%M:%S.000Z)" >"$tmp/running.ini"
shot countdown-480 480 "$tmp/running.ini"
# Full screen on a phone-sized X screen.
mkdir -p "$tmp/full-docs"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 360x720x24" "$app" --fullscreen \
    --documents "$tmp/full-docs" --preferences "$tmp/full.ini" --screenshot "$out/fullscreen-360x720.png"
