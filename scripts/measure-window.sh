#!/bin/sh
# Measures the real window under a private virtual X server, beside DOSBox
# idle at its DOS prompt under the same server (what a player would
# otherwise run), when DOSBox is installed:
#   - time from start to the first frame of the main menu,
#   - CPU while the main menu waits for 10 seconds,
#   - peak memory (resident set) of the whole run.
#     scripts/measure-window.sh [GAME_EXECUTABLE]
# The game defaults to build/game/tervalor (scripts/run.sh builds it).
# Needs Xvfb, xdotool and xwd (x11-apps); a C compiler and the X headers
# (libx11-dev) for the millisecond look at the first frame.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-"$root/build/game/tervalor"}
[ -x "$game" ] || { echo "no game at $game (build it first)" >&2; exit 1; }
case $game in /*) ;; *) game="$(pwd)/$game" ;; esac

work=$(mktemp -d)
xpid=""
gpid=""
dpid=""
cleanup() {
    for p in $gpid $dpid $xpid; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)

# CPU of process $1 over $2 seconds, in per cent of one core.
cpu_over() {
    a=$(ticks "$1"); sleep "$2"; b=$(ticks "$1")
    awk -v d=$((b - a)) -v s="$2" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * d / (s * hz) }'
}

# A server of our own: Xvfb reports its display number when it is ready.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
read -r number <"$work/display"
export DISPLAY=":$number"

mkdir "$work/game" "$work/home"
cp "$root"/data/* "$work/game/"

# ---------------------------------------------------------------- the game
# Starts the game; sets gpid and win, and first: the time from the start to
# the first frame.  Nothing is shown before the menu waits for its first
# input: the first frame that is not black is the menu.  With a C compiler
# and the X headers, first-frame.c looks every millisecond; otherwise xwd
# looks, which takes a few tens of milliseconds a look (the time taken is
# when the look that found the frame began).
probe=""
if cc -O2 -o "$work/first-frame" "$root/scripts/first-frame.c" -lX11 2>/dev/null; then
    probe="$work/first-frame"
fi
start_game() {
    if [ -n "$probe" ]; then
        (cd "$work/game" && HOME="$work/home" exec "$probe" Tervalor "$game") >"$work/probe.txt"
        first=$(awk '$1 == "frame" { print $2 }' "$work/probe.txt")
        gpid=$(awk '$1 == "pid" { print $2 }' "$work/probe.txt")
        [ -n "$first" ] || { echo "no frame" >&2; exit 1; }
        return
    fi
    start=$(now_ms)
    (cd "$work/game" && HOME="$work/home" exec "$game") &
    gpid=$!
    win=""
    while [ -z "$win" ]; do
        win=$(xdotool search --name '^Tervalor$' 2>/dev/null | head -n 1 || true)
        [ $(( $(now_ms) - start )) -lt 20000 ] || { echo "no window" >&2; exit 1; }
    done
    first=""
    while [ -z "$first" ]; do
        looked=$(( $(now_ms) - start ))
        lit=$(xwd -silent -id "$win" | tail -c 2000000 | tr -d '\000' | head -c 1 | wc -c)
        [ "$lit" -eq 0 ] || first=$looked
        [ $(( $(now_ms) - start )) -lt 20000 ] || { echo "no frame" >&2; exit 1; }
    done
}
stop_game() {
    kill "$gpid" 2>/dev/null || true
    # (started by the probe, the game is not this shell's child: wait for it)
    n=0
    while kill -0 "$gpid" 2>/dev/null && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
    gpid=""
}

sleep 1
xdotool search --name '^none$' >/dev/null 2>&1 || true
# The start five times (the first also warms the caches): the median.
times=""
for i in 1 2 3 4 5; do
    start_game
    times="$times $first"
    if [ "$i" -lt 5 ]; then stop_game; sleep 0.5; fi
done
first=$(echo $times | tr ' ' '\n' | sort -n | sed -n 3p)
sleep 2
game_cpu=$(cpu_over "$gpid" 10)
game_peak=$(peak_kb "$gpid")
stop_game

# ---------------------------------------------------------------- DOSBox
if command -v dosbox >/dev/null 2>&1; then
    (cd "$work/home" && HOME="$work/home" exec dosbox >/dev/null 2>&1) &
    dpid=$!
    sleep 5
    dos_cpu=$(cpu_over "$dpid" 10)
    dos_peak=$(peak_kb "$dpid")
    kill "$dpid"; wait "$dpid" 2>/dev/null || true; dpid=""
else
    dos_cpu="-"; dos_peak="-"
fi

kb_to_mb() { [ "$1" = "-" ] && echo "-" || awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
printf '%-40s %12s %12s\n' "" "tervalor" "DOSBox"
printf '%-40s %12s %12s\n' "start to the first menu frame (ms)" "$first" "-"
echo "(starts:$times ms)"
printf '%-40s %12s %12s\n' "CPU, menu waiting 10 s (% of a core)" "$game_cpu" "$dos_cpu"
printf '%-40s %12s %12s\n' "peak memory (MB)" "$(kb_to_mb "$game_peak")" "$(kb_to_mb "$dos_peak")"
