#!/usr/bin/env bash
# Writes printable Quest Code images for the demo hunt (tools/quest-server/demo/demo.toml) into
# the folder given (default: build/demo-codes) and lists what each one holds. Open them in the
# scanner's "Open Image…" to play without a camera.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
out=${1:-$build/demo-codes}
"$build/tools/organiser/larkway-organiser" sheet tools/quest-server/demo/demo.toml --images "$out"
