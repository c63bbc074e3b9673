#!/bin/sh
# The test command: installs what the build needs (only what is missing),
# builds everything in build/ci (the game, the headless runner, the tools,
# the tests and the benchmarks, which are built but not run) and runs every
# test.  Run it from anywhere inside a clone:  scripts/test.sh
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sh scripts/install-packages.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/ci -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTERVALOR_SDL=ON -DTERVALOR_TESTS=ON -DTERVALOR_BENCH=ON
cmake --build build/ci -j"$jobs"

cd build/ci
status=0
ctest --output-on-failure -j"$jobs" || status=$?

# The browser tests of the web page, whatever ctest found; a failure of
# either fails the whole.
cd "$root"
sh tests/web/run.sh build/ci/tervalor-headless || status=$?
# The Debian package built from a scratch copy, checked, installed and
# removed (tests/package/run.sh).
JOBS="$jobs" sh tests/package/run.sh || status=$?
# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (build/sanitize), then a short pass of every fuzz target (build/fuzz).
sh scripts/sanitize.sh || status=$?
sh scripts/fuzz.sh "${TERVALOR_FUZZ_SECONDS:-7}" || status=$?
exit "$status"
