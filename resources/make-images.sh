#!/usr/bin/env bash
# Renders every image of the app from the SVG sources in resources/svg into resources/images.
# Needs rsvg-convert (librsvg2-bin) and the fonts the app uses (fonts-bebas-neue,
# fonts-roboto-slab). The PNGs are committed, so a build never runs this.
set -euo pipefail
cd "$(dirname "$0")"
out=images
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Each picture at 1x, and at 2x and 3x for high-DPI screens: name@2x.png and name@3x.png are
# what the image loader picks for a screen's device pixel ratio.
render() {
    rsvg-convert --format png -o "$out/$2.png" "$1"
    for scale in 2 3; do
        rsvg-convert --format png --zoom "$scale" -o "$out/$2@${scale}x.png" "$1"
    done
}

for svg in svg/*.svg; do
    name=$(basename "$svg" .svg)
    render "$svg" "$name"
done

# Tab images: drawn white for the selected state; the unselected state is the same in grey.
for tab in scannew challengesnew pointsnew; do
    sed -e 's/#ffffff/#a9b2a3/g' -e 's/#2f5d3a/#24442b/g' "svg/$tab.svg" >"$tmp/${tab}gray.svg"
    render "$tmp/${tab}gray.svg" "${tab}gray"
done

# Filter buttons of the challenge list: 1 is the resting state, 2 marks the active filter.
filter() { # name label fill stroke text
    sed -e "s/@LABEL@/$2/" -e "s/@FILL@/$3/" -e "s/@STROKE@/$4/" -e "s/@TEXT@/$5/" \
        svg/filter.svg.in >"$tmp/$1.svg"
    render "$tmp/$1.svg" "$1"
}
for pair in all:ALL complete:COMPLETE incomplete:INCOMPLETE; do
    name=${pair%%:*}
    label=${pair#*:}
    filter "${name}1" "$label" "#fbf6e9" "#c9b48a" "#6b4226"
    filter "${name}2" "$label" "#e8772e" "#b24f17" "#ffffff"
done

# The launcher icon, from the logo: the sizes the hicolor theme has folders for.
mkdir -p icons
for size in 48 64 128 256 512; do
    rsvg-convert --format png --width "$size" --height "$size" -o "icons/larkway-$size.png" \
        svg/lw_logo.svg
done

# The pictures that carry words, again in German under images/de: the resource system gives
# them in place of the English ones where the app runs in German.
de=images/de
mkdir -p "$de"
german() { # source name sed-script
    sed -e "$3" "svg/$1.svg" >"$tmp/$2.svg"
    out=$de render "$tmp/$2.svg" "$2"
}
german scan_start scan_start 's/>START A QUEST</>QUEST STARTEN</; s/letter-spacing="1.5"/letter-spacing="0.5"/; s/x="112" y="30"/x="116" y="30"/'
german scan_code scan_code 's/>SCAN A CODE</>CODE SCANNEN</; s/letter-spacing="1.5"/letter-spacing="0.5"/; s/x="112" y="30"/x="116" y="30"/'
german times_up times_up "s/>TIME'S UP!</>ZEIT IST UM!</; s/>Head back to the</>Zurück zum</; s/>starting area.</>Startbereich!</"
for pair in all:ALLE complete:ERLEDIGT incomplete:OFFEN; do
    name=${pair%%:*}
    label=${pair#*:}
    out=$de filter "${name}1" "$label" "#fbf6e9" "#c9b48a" "#6b4226"
    out=$de filter "${name}2" "$label" "#e8772e" "#b24f17" "#ffffff"
done
