#!/bin/sh
# Installs the packages of scripts/packages.txt that are missing, with
# apt-get, as root or through sudo.  With the argument "play", only those
# marked play.  Nothing is done when everything is there.
set -eu
list="$(dirname "$0")/packages.txt"
wanted=$(grep -v '^[[:space:]]*#' "$list" | awk -v only="${1:-}" 'NF && (only == "" || $2 == only) { print $1 }')

missing=""
for pkg in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" = 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "These packages are missing and neither root nor sudo is at hand:$missing" >&2
    exit 1
fi
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
