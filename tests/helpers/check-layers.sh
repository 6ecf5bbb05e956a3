#!/bin/sh
# The ground floor's folders include only what lies below them: imaging nothing of the app,
# platform only itself and imaging, its Qt devices and the UI kit only those and themselves.
src=$1
status=0
check() { # folder, the include prefixes it may use
    folder=$1
    shift
    allowed=$(printf '%s/|' "$@")
    if grep -nE '#include "' "$src/$folder"/*.cpp "$src/$folder"/*.h |
        grep -vE "#include \"(${allowed%|})[A-Za-z0-9_]+\.h\""; then
        echo "$folder includes a folder above it" >&2
        status=1
    fi
}
check imaging imaging
check platform platform imaging
check platform/qt platform/qt platform imaging
check ui ui platform imaging
exit $status
