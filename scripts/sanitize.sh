#!/bin/sh
# The sanitizer build: the game, the headless runner, the tools and every
# test built under AddressSanitizer and UndefinedBehaviorSanitizer in
# build/sanitize, then the whole test suite run there.  Any memory fault,
# leak or undefined behaviour fails the test that met it (the headless runs
# too: their executable is the sanitized one).  scripts/test.sh runs this
# after the ordinary build.
#
#   scripts/sanitize.sh            build and run every test
#   scripts/sanitize.sh --build    build only
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

jobs=$(nproc 2>/dev/null || echo 2)
build=build/sanitize
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTERVALOR_SANITIZE=ON -DTERVALOR_SDL=OFF -DTERVALOR_TESTS=ON \
    -DTERVALOR_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
[ "${1:-}" = "--build" ] && exit 0

# Stop at the first report, with the whole stack; leaks count.
ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS UBSAN_OPTIONS
cd "$build"
ctest --output-on-failure -j"$jobs"
