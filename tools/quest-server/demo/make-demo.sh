#!/usr/bin/env bash
# Makes the demo event the quest server serves for the tests from its hunt file, demo.toml:
# the feed of event "demo" (events/demo/feed.xml) and its two logos (logos/*.png, from svg/ with
# rsvg-convert). Edit demo.toml and run it again after a build; its output is committed, and a
# test checks that it is what demo.toml writes. `make run` writes its own copy from demo.toml.
set -euo pipefail
cd "$(dirname "$0")"
organiser=${ORGANISER:-../../../build/tools/organiser/larkway-organiser}

for name in demo_logo demo_watermark; do
    rsvg-convert --format png -o "logos/$name.png" "svg/$name.svg"
    echo "wrote logos/$name.png"
done
"$organiser" feed demo.toml -o .
