#!/bin/sh
# Every folder of src/ includes only its own headers and those of the floors below it:
#   ground   imaging; platform; platform/qt (the devices, for main.cpp and their tests)
#   ui       the phone UI kit
#   app      the shell, preferences, the detail-screen base
#   store    the quest database and the feed
#   scan, media   the device-facing rooms, which never see each other
#   hunt     the hunt, its interpreter and photo jobs
#   screens  challenges and scoring, which never see each other, and screens, which registers
#            them all
# A folder with no line here fails too, so a new one is never left unchecked.
src=$1
status=0
checked=" "
check() { # folder, the include prefixes it may use
    folder=$1
    shift
    checked="$checked$folder "
    allowed=$(printf '%s/|' "$folder" "$@")
    if find "$src/$folder" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -exec grep -nHE '#include "' {} + |
        grep -vE "#include \"(${allowed%|})[A-Za-z0-9_]+\.h\""; then
        echo "$folder includes a folder above it" >&2
        status=1
    fi
}
ground="platform imaging"
check imaging
check platform imaging
check platform/qt platform imaging
check ui $ground
check app ui $ground
check store app ui $ground
check scan store app ui $ground
check media store app ui $ground
check hunt scan media store app ui $ground
check challenges hunt scan media store app ui $ground
check scoring hunt scan media store app ui $ground
check screens challenges scoring hunt scan media store app ui $ground
for dir in $(cd "$src" && find . -mindepth 1 -type d | sed 's|^\./||'); do
    case "$checked" in
    *" $dir "*) ;;
    *)
        echo "$dir has no floor in the layer check" >&2
        status=1
        ;;
    esac
done
exit $status
