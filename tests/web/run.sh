#!/bin/sh
# The browser tests of the web page: builds the page (scripts/build-web.sh)
# into build/web-tests, installs playwright-core (tests/web/package-lock.json)
# and runs every tests/web/*.test.mjs with Debian's chromium, headless.
# scripts/test.sh runs this after ctest, with the headless runner it built;
# alone, it builds one in build/web-headless.
#     tests/web/run.sh [PATH-OF-TERVALOR-HEADLESS]
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
headless=${1:-}

# Emscripten, chromium and node (scripts/packages.txt, marked "web").
sh scripts/install-packages.sh web
# npm: a package of its own next to Debian's nodejs, part of other builds
# of nodejs (with which Debian's npm package cannot be installed).
if ! command -v npm >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then as_root=""; else as_root="sudo"; fi
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends npm
fi

out="$root/build/web-tests"
sh scripts/build-web.sh "$out"

if [ -z "$headless" ]; then
    cmake -S . -B build/web-headless -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTERVALOR_SDL=OFF -DTERVALOR_TESTS=OFF -DTERVALOR_BENCH=OFF >/dev/null
    cmake --build build/web-headless -j"$(nproc 2>/dev/null || echo 2)" --target tervalor-headless
    headless="$root/build/web-headless/tervalor-headless"
fi
case $headless in /*) ;; *) headless="$root/$headless" ;; esac

cd tests/web
npm ci --no-audit --no-fund --prefer-offline --loglevel=error
# One test file at a time: each drives a browser, and timing is part of
# what some of them look at.
one_at_a_time=""
if node --help | grep -q -- --test-concurrency; then one_at_a_time="--test-concurrency=1"; fi
export TERVALOR_WEB_DIR="$out" TERVALOR_HEADLESS="$headless" TERVALOR_WEB_SCRATCH="$root/build/web-tests-scratch"
# shellcheck disable=SC2086
exec node --test $one_at_a_time ./*.test.mjs
