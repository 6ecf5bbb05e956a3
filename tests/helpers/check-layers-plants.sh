#!/bin/sh
# The layer check holds on every floor: the tree as it is passes, and an include of a folder
# above (or of a room beside it) planted in any folder makes it fail, naming that folder.
# A new folder with no floor fails as well.
check=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
if ! sh "$check" "$src" >"$work/out" 2>&1; then
    echo "the tree itself fails the layer check:" >&2
    cat "$work/out" >&2
    exit 1
fi
plant() { # folder, the header planted in it
    rm -rf "$work/src"
    cp -R "$src" "$work/src"
    file=$(find "$work/src/$1" -maxdepth 1 -name '*.cpp' | sort | head -n 1)
    printf '#include "%s"\n' "$2" >>"$file"
    if sh "$check" "$work/src" >"$work/out" 2>&1; then
        echo "FAIL: $2 planted in $1 passed the layer check" >&2
        status=1
    elif ! grep -q "^$1 includes a folder above it" "$work/out"; then
        echo "FAIL: $2 planted in $1 failed without naming $1:" >&2
        cat "$work/out" >&2
        status=1
    fi
}
plant imaging platform/Platform.h
plant platform ui/PageFlip.h
plant platform platform/qt/QtCamera.h
plant platform/qt ui/PageFlip.h
plant ui app/PreferenceKeys.h
plant ui platform/qt/QtCamera.h
plant app store/QuestStore.h
plant store scan/ScannerControl.h
plant store media/PhotoUpload.h
plant scan media/PhotoUpload.h
plant scan hunt/Hunt.h
plant media scan/ScannerControl.h
plant media hunt/PhotoJob.h
plant hunt challenges/ChallengeRow.h
plant hunt screens/AppScreens.h
plant challenges scoring/HostPin.h
plant challenges screens/AppScreens.h
plant scoring challenges/ChallengeRow.h
plant scoring screens/AppScreens.h
plant screens platform/qt/QtCamera.h

rm -rf "$work/src"
cp -R "$src" "$work/src"
mkdir "$work/src/unplaced"
if sh "$check" "$work/src" >"$work/out" 2>&1 || ! grep -q "^unplaced has no floor" "$work/out"; then
    echo "FAIL: a folder with no floor passed the layer check" >&2
    status=1
fi
exit $status
