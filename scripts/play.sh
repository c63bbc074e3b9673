#!/bin/sh
# Builds the game (installing only what is missing) and starts it in a game
# directory: play/ inside the clone, or the directory given.  The game keeps
# its files in that directory; on first use it is seeded with the delivered
# data files, and files already there (settings, saves, scores) are never
# overwritten.
#     scripts/play.sh [DIRECTORY]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/play"}
sh "$root/scripts/install-packages.sh" play

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/build/game" -DCMAKE_BUILD_TYPE=Release \
    -DTERVALOR_SDL=ON -DTERVALOR_TESTS=OFF -DTERVALOR_BENCH=OFF >/dev/null
cmake --build "$root/build/game" -j"$jobs" --target tervalor

mkdir -p "$dir"
for f in "$root"/data/*; do
    [ -f "$f" ] || continue
    [ -e "$dir/$(basename "$f")" ] || cp "$f" "$dir/"
done
cd "$dir"
exec "$root/build/game/tervalor"
