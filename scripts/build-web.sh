#!/bin/sh
# Builds the game for a web browser with Debian's Emscripten (installing
# it if missing): build/web/ then holds the page's files and nothing else
# (index.html, page.js, page.css, export.js, the game tervalor-web.js and
# tervalor-web.wasm, the offline copy sw.js, manifest.webmanifest, icons/ and
# the delivered data files in data/), ready to copy to any static host under
# any sub-path.  The objects are kept in build/web-obj/.  Serve that folder
# (scripts/serve-web.sh) and open it in a browser.
#     scripts/build-web.sh [OUTPUT-FOLDER]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build/web}
cd "$root"
if ! command -v em++ >/dev/null 2>&1; then
    sh scripts/install-packages.sh web
fi
# The icons are drawn by the game's icon code, compiled for this machine.
if ! command -v c++ >/dev/null 2>&1 || ! pkg-config --exists libpng 2>/dev/null; then
    sh scripts/install-packages.sh play
fi
# Objects of an older build kept beside the page: not the page's.
rm -rf "$out/obj"
# Emscripten's cache (its prebuilt libraries) may be read-only: nothing is
# built into it, and it never downloads anything.
export EM_FROZEN_CACHE=1
jobs=$(nproc 2>/dev/null || echo 2)
make --no-print-directory -f platform/web/web.mk -j"$jobs" OUT="$out"
