#!/usr/bin/env bash
# Writes the two manual pages from the programs' own --help, so that they list every option,
# setting and environment variable the programs know. `make manpages` runs it and the result is
# committed (a cross build cannot run its programs); the manpages_current test says when a page
# no longer matches its program. Usage: make-manpages.sh BUILD_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd) out=$2
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The release date in the pages, so the same programs always make the same pages.
release=$(sed -n 's/^set(LARKWAY_RELEASE_DATE \([0-9-]*\))/\1/p' "$here/Packaging.cmake")
export SOURCE_DATE_EPOCH=$(date -u -d "$release" +%s) QT_QPA_PLATFORM=offscreen

# Lines of --help as roff that keeps them as they are.
verbatim() {
    echo ".nf"
    sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e 's/^\([.'"'"']\)/\\\&\1/'
    echo ".fi"
}

# The settings table of --help would read as more options: it becomes a section of its own.
cat >"$scratch/larkway" <<WRAPPER
#!/bin/sh
if [ "\$1" = --help ]; then "$build/larkway" --help | sed '/^Settings:/,\$d'; else exec "$build/larkway" "\$@"; fi
WRAPPER
chmod +x "$scratch/larkway"
{
    cat "$here/larkway.h2m"
    echo "[SETTINGS]"
    "$build/larkway" --help | sed '1,/^Settings:/d' | verbatim
} >"$scratch/larkway.h2m"
help2man --no-info --section 6 --name "play organised QR scavenger hunts" \
    --include "$scratch/larkway.h2m" "$scratch/larkway" >"$scratch/larkway.6"

organiser="$build/tools/organiser/larkway-organiser"
{
    cat "$here/larkway-organiser.h2m"
    echo "[VERBS]"
    "$organiser" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' | while read -r verb; do
        echo ".SS $verb"
        "$organiser" "$verb" --help 2>&1 | verbatim
    done
} >"$scratch/organiser.h2m"
help2man --no-info --section 1 --name "organiser's kit for Larkway hunts" \
    --version-string "$(sed -n 's/^project(larkway VERSION \([0-9.]*\).*/\1/p' "$here/../CMakeLists.txt")" \
    --include "$scratch/organiser.h2m" "$organiser" >"$scratch/larkway-organiser.1"

# help2man names itself and its version on the first line; the pages need neither.
for page in larkway.6 larkway-organiser.1; do
    sed '1{/^\.\\" DO NOT MODIFY/d}' "$scratch/$page" >"$out/$page"
done
