#!/usr/bin/env bash
# Writes printable Quest Code images for the demo event into the folder given (default:
# build/demo-codes). Open them in the scanner's "Open Image…" to play without a camera.
set -euo pipefail
out=${1:-build/demo-codes}
mkdir -p "$out"

hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }

code() { # name record
    qrencode -s 8 -m 4 -o "$out/$1.png" "$(hex "$2")"
    printf '%-22s %s\n' "$1.png" "$2"
}

code 01-start-code        'start|1|30'
code 02-quest-code        'quest|1|30|demo|sp|demo_logo.png|demo_watermark.png'
code 03-trivia-bridge     'trivia|x|5|10|Bridge Riddle|What has keys but cannot open locks?|101'
code 04-photo-fountain    'photo|x|10|10|Fountain Selfie|Take a photo of your whole team at the fountain.|102'
code 05-action-song       'action|x|0|0|Sing Along|Sing the event song to a host.|103'
code 06-draw-map          'draw|x|5|5|Treasure Map|Draw a map of the park with an X where the treasure is.|104'
code 07-points-bonus      'points|a|5|5|201'
code 08-points-penalty    'points|a|-3|-3|202'
code 09-prize-acorn       'prize|x|Golden Acorn|301'
