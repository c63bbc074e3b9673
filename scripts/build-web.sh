#!/bin/sh
# Builds the game for a web browser with Debian's Emscripten (installing
# it if missing): build/web/ then holds the page (index.html), the game
# (tervalor-web.js, tervalor-web.wasm) and the delivered data files.
# Serve that folder (scripts/serve-web.sh) and open it in a browser.
#     scripts/build-web.sh [OUTPUT-FOLDER]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build/web}
cd "$root"
if ! command -v em++ >/dev/null 2>&1; then
    sh scripts/install-packages.sh web
fi
# Emscripten's cache (its prebuilt libraries) may be read-only: nothing is
# built into it, and it never downloads anything.
export EM_FROZEN_CACHE=1
jobs=$(nproc 2>/dev/null || echo 2)
make --no-print-directory -f platform/web/web.mk -j"$jobs" OUT="$out"
