#!/bin/sh
# The long soak: a thousand games of the computer against a random person
# (or as many as given), with saves, resumes and purges between them, every
# file and the game state checked after each game.  The ordinary suite
# plays 50 of them (robust_soak_test).
#
#   scripts/soak.sh          1000 games in build/ci
#   scripts/soak.sh 5000
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
games=${1:-1000}
build=${TERVALOR_BUILD:-build/ci}
if [ ! -x "$build/tests/robust_soak_test" ]; then
    cmake -S . -B "$build" -DTERVALOR_SDL=OFF >/dev/null
    cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target robust_soak_test
fi
cd "$build/tests"
TERVALOR_SOAK_GAMES=$games ./robust_soak_test
