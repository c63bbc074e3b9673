#!/bin/sh
# Builds the game and starts it, as a player would: installs the packages
# the build needs when they are missing (apt-get, as root or through sudo),
# builds build/game/tervalor, then starts it through the launcher in the
# player's game folder ${XDG_DATA_HOME:-~/.local/share}/tervalor, seeded
# from data/ on the first run (files already there are never overwritten).
#     scripts/run.sh
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/install-packages.sh" play

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/build/game" -DCMAKE_BUILD_TYPE=Release \
    -DTERVALOR_SDL=ON -DTERVALOR_TESTS=OFF -DTERVALOR_BENCH=OFF >/dev/null
cmake --build "$root/build/game" -j"$jobs" --target tervalor

exec sh "$root/scripts/tervalor-launch" --game "$root/build/game/tervalor" --data "$root/data"
