#!/bin/sh
# Builds the web page (scripts/build-web.sh) and serves it on this machine
# only, at http://127.0.0.1:8080/ (or the port given); open that address in
# a browser.  Ctrl+C stops the server.
#     scripts/serve-web.sh [PORT]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/build-web.sh"
exec node "$root/scripts/serve-web.mjs" "$root/build/web" "${1:-8080}"
