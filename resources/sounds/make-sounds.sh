#!/usr/bin/env bash
# Makes the two page sounds from nothing but noise: a short papery swish, brighter going forward,
# lower and reversed going back. Needs sox and lame (Debian packages); the mp3s are committed.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A swish: pink noise through a band that sweeps, shaped by a fast attack and a tail.
sox -n -r 44100 -c 1 -b 16 "$tmp/swish.wav" synth 0.42 pinknoise \
    sinc 900-7000 fade q 0.03 0.42 0.30 gain -n -6
# The paper settling at the end: a softer thump of brown noise.
sox -n -r 44100 -c 1 -b 16 "$tmp/settle.wav" synth 0.12 brownnoise \
    sinc 120-900 fade q 0.005 0.12 0.10 gain -n -14
sox "$tmp/swish.wav" "$tmp/settle.wav" "$tmp/pageflip.wav"
sox "$tmp/pageflip.wav" "$tmp/pageflipback.wav" reverse pitch -300 fade q 0.02 0 0.12

for name in pageflip pageflipback; do
    lame --quiet --noreplaygain -m m -b 64 --resample 44.1 --tt "$name" \
        "$tmp/$name.wav" "$name.mp3"
done
