#!/bin/sh
# Fuzzing: each libFuzzer target of fuzz/ for a while, starting from its
# seed corpus (fuzz/corpus/<target>/) and the inputs that crashed it before
# (fuzz/regressions/<target>/).  The targets are built here in build/fuzz
# with clang, under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh                  every target 7 s (what scripts/test.sh runs)
#   scripts/fuzz.sh 600              every target 10 minutes
#   scripts/fuzz.sh 3600 save_list   one target an hour
#
# New inputs found go to build/fuzz/fuzz/corpus/<target>/ (not to the
# tracked corpus: merge the interesting ones by hand with -merge=1).  A crash
# leaves its input in build/fuzz/fuzz/crashes/<target>/ and makes the
# script fail; copy it to fuzz/regressions/<target>/ with the fix, so that
# robust_fuzz_replay_test replays it from then on.  The executions of each
# target are reported at the end.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-7}
shift 2>/dev/null || true

build=build/fuzz
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTERVALOR_FUZZ=ON -DTERVALOR_SANITIZE=ON -DTERVALOR_SDL=OFF -DTERVALOR_TESTS=OFF \
    -DTERVALOR_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_targets

if [ $# -gt 0 ]; then
    targets="$*"
else
    targets=$(cd fuzz && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
fi

# No leak check here: every run of a target ends by the script running out,
# an exception that unwinds past the buffers the routine would have freed
# (the test suite under the sanitizers and the memcheck run check leaks in
# whole runs).
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS UBSAN_OPTIONS
out="$root/$build/fuzz"
failed=""
summary=""
for t in $targets; do
    exe="$out/fuzz_$t"
    [ -x "$exe" ] || { echo "no fuzz target $t" >&2; exit 2; }
    mkdir -p "$out/corpus/$t" "$out/crashes/$t" "fuzz/regressions/$t"
    log="$out/$t.log"
    # Inputs up to 64 KiB (the help file is 33 KB); 10 s at most for one
    # input, 2 GiB of memory.  (The targets work in a scratch directory of
    # their own: every path given them is absolute.)
    if "$exe" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/crashes/$t/" \
        "$out/corpus/$t" "$root/fuzz/corpus/$t" "$root/fuzz/regressions/$t" >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
        failed="$failed $t"
        tail -40 "$log" >&2
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    summary="$summary$(printf '%-14s %10s executions  %s' "$t" "${runs:-?}" "$status")
"
done
printf 'fuzzing, %s s a target:\n%s' "$seconds" "$summary"
if [ -n "$failed" ]; then
    echo "crashes in:$failed (inputs in $out/crashes/)" >&2
    exit 1
fi
