#!/usr/bin/env bash
# Runs lupdate over the sources into a scratch copy of every catalogue in translations/ and fails
# on any message left unfinished (a new text without its translation, or an empty translation)
# and on any the sources no longer have (vanished or obsolete): `make translations` updates the
# catalogue, then each such message wants its translation written or its entry gone.
set -euo pipefail
lupdate=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for ts in "$source"/translations/*.ts; do
    copy=$scratch/$(basename "$ts")
    cp "$ts" "$copy"
    (cd "$source" && "$lupdate" -silent -locations none src -ts "$copy")
    # Each message whole, so the report names its context and source text.
    if ! awk -v file="$(basename "$ts")" '
        /<name>/ { context = $0; gsub(/ *<\/?name>/, "", context) }
        /<message/ { message = "" }
        { message = message $0 "\n" }
        /<\/message>/ {
            if (message ~ /type="(unfinished|vanished|obsolete)"/ ||
                message ~ /<translation><\/translation>|<translation\/>/) {
                source = message
                sub(/.*<source>/, "", source)
                sub(/<\/source>.*/, "", source)
                state = "no translation"
                if (message ~ /type="(vanished|obsolete)"/) state = "no longer in the sources"
                printf "%s: %s: %s: %s\n", file, context, state, source
                bad = 1
            }
        }
        END { exit bad }' "$copy"; then
        status=1
    fi
done
[ $status -eq 0 ] || echo "run make translations, then translate or drop the messages above"
exit $status
