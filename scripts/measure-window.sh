#!/bin/sh
# Measures the real window under a private virtual X server, each figure
# beside DOSBox 0.74 idle at its DOS prompt under the same server in the
# same run (what a player would otherwise run), as min / median / max over
# several rounds:
#   - exec to the first frame of the main menu, with SDL's dummy sound
#     driver, with a sound device that opens (SDL's disk writer), without
#     one (ALSA asked for a device that does not exist) and with what this
#     machine has;
#   - CPU while the main menu waits (the game's, and the X server's), from
#     12 s after the start (the sound device let go after 10 s of silence),
#     and how often the game's threads woke meanwhile;
#   - CPU while the pointer moves over the window at about 1000 Hz (the
#     game's and the X server's; the same over DOSBox);
#   - how often a present waits for the X server's answer (strace, when it
#     is installed);
#   - CPU during a 20 x 20 game in play, the countdown running;
#   - the headless runner: a 20 x 20 game against the computer (the person
#     letting his time run out) beside start-and-quit, processor time from
#     wait4;
#   - one computer move on 20 x 20: the search and the board's redraw, from
#     the benchmarks (computer_bench, board_bench) when they are built;
#   - peak memory (resident set).
# CPU is time on a processor of every thread, from /proc/PID/task/*/schedstat
# (nanoseconds), over the wall time between the two readings.
#     scripts/measure-window.sh [GAME_EXECUTABLE]
# The game defaults to build/game/tervalor (scripts/run.sh builds it); the
# headless runner and the benchmarks are looked for beside it (and in its
# bench/ folder).  Environment: TERVALOR_ROUNDS (5), TERVALOR_IDLE_SECONDS
# (10), TERVALOR_BASELINE (a build folder of another version, holding
# tervalor and tervalor-headless: measured beside in the same run).
# Needs Xvfb, xdotool and a C compiler with the X headers (libx11-dev);
# DOSBox when it is installed.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-"$root/build/game/tervalor"}
[ -x "$game" ] || { echo "no game at $game (build it first)" >&2; exit 1; }
case $game in /*) ;; *) game="$(pwd)/$game" ;; esac
build=$(dirname "$game")
rounds=${TERVALOR_ROUNDS:-5}
idle_s=${TERVALOR_IDLE_SECONDS:-10}
baseline=${TERVALOR_BASELINE:-}
[ -z "$baseline" ] || baseline=$(cd "$baseline" && pwd)

work=$(mktemp -d)
xpid=""
gpid=""
dpid=""
cleanup() {
    for p in $gpid $dpid $xpid; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

for tool in first-frame pointer-motion run-cpu; do
    cc -O2 -o "$work/$tool" "$root/scripts/$tool.c" -lX11 -lm || { echo "cannot build $tool.c" >&2; exit 1; }
done

now_ns() { date +%s%N; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
# Times a thread of process $1 was put on a processor, over every thread.
wakes() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $3 } END { printf "%.0f", s }'; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true; } # (nothing once it ended)
percent() { awk -v d="$1" -v t="$2" 'BEGIN { printf "%.4f", 100 * d / t }'; }

# CPU of process $1 (and $2) over $3 seconds: "P1 P2 W1", in per cent of a
# core, and the wake-ups a second of $1's threads.
cpu_over() {
    a1=$(cpu_ns "$1"); a2=$(cpu_ns "$2"); w1=$(wakes "$1"); t0=$(now_ns)
    sleep "$3"
    b1=$(cpu_ns "$1"); b2=$(cpu_ns "$2"); x1=$(wakes "$1"); t1=$(now_ns)
    echo "$(percent $((b1 - a1)) $((t1 - t0))) $(percent $((b2 - a2)) $((t1 - t0)))" \
        "$(awk -v n=$((x1 - w1)) -v t=$((t1 - t0)) 'BEGIN { printf "%.2f", n * 1e9 / t }')"
}

# The pointer over window $2 at 1000 Hz for 5 s: "P1 P2 HZ", CPU of $1 and
# of the X server.
cpu_pointer() {
    a1=$(cpu_ns "$1"); a2=$(cpu_ns "$xpid"); t0=$(now_ns)
    hz=$("$work/pointer-motion" "$2" 1000 5 | awk '$1 == "hz" { print $2 }')
    b1=$(cpu_ns "$1"); b2=$(cpu_ns "$xpid"); t1=$(now_ns)
    echo "$(percent $((b1 - a1)) $((t1 - t0))) $(percent $((b2 - a2)) $((t1 - t0))) $hz"
}

# While the pointer moves over window $2 of process $1 for 2 s at 1000 Hz,
# under strace (after the CPU figures: it slows what it traces): "WAITS
# WRITES", the polls of the X connection that wait for the server's answer
# (xcb's poll for reading alone, with no time limit) and the writes to it
# (one a present).  "- -" without strace.
x_waits() {
    command -v strace >/dev/null 2>&1 || { echo "- -"; return; }
    strace -f -qq -e trace=poll,writev -o "$work/strace.txt" -p "$1" 2>/dev/null &
    spid=$!
    sleep 0.5 # (attached)
    "$work/pointer-motion" "$2" 1000 2 >/dev/null
    kill -INT "$spid" 2>/dev/null || true
    wait "$spid" 2>/dev/null || true
    echo "$(grep -c 'events=POLLIN}], 1, -1)' "$work/strace.txt") $(grep -c ' writev(' "$work/strace.txt")"
}

# "min / median / max" of a list of numbers.
spread() {
    echo "$@" | tr ' ' '\n' | grep . | sort -g | awk -v f="${FMT:-%.2f}" '
        { v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
            printf f " / " f " / " f "\n", v[1], v[int((NR + 1) / 2)], v[NR] }'
}

# A server of our own: Xvfb reports its display number when it is ready.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
read -r number <"$work/display"
export DISPLAY=":$number"

mkdir "$work/game" "$work/home"

# ---------------------------------------------------------------- the game
# Starts game $1 with the sound of $2 (dummy, disk, none, default); sets
# gpid, win and first (ms from exec to the first frame that is not black:
# nothing is shown before the menu waits for its first input).
start_game() {
    rm -f "$work/game"/*
    cp "$root"/data/* "$work/game/"
    case $2 in
    dummy) sound="SDL_AUDIODRIVER=dummy" ;;
    disk) sound="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null" ;;
    none) sound="SDL_AUDIODRIVER=alsa AUDIODEV=tervalor-no-such-device" ;;
    *) sound="TERVALOR_SOUND=default" ;;
    esac
    (cd "$work/game" && exec env HOME="$work/home" $sound "$work/first-frame" Tervalor "$1") >"$work/probe.txt" 2>/dev/null
    first=$(awk '$1 == "frame" { print $2 }' "$work/probe.txt")
    gpid=$(awk '$1 == "pid" { print $2 }' "$work/probe.txt")
    [ -n "$first" ] || { echo "no frame" >&2; exit 1; }
    win=$(xdotool search --pid "$gpid" --name '^Tervalor$' 2>/dev/null | head -n 1)
}
stop_game() {
    kill "$gpid" 2>/dev/null || true
    # (started by the probe, the game is not this shell's child: wait for it)
    n=0
    while kill -0 "$gpid" 2>/dev/null && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
    gpid=""
}

# Keys to the window: a 20 x 20 board, a time limit, a new game, launched.
# (one key at a time: the game's keyboard buffer holds 32 bytes, as the PC's,
# and an editor empties it when it opens)
start_play() {
    for k in t Home Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right \
        Return l Right Return n; do
        xdotool key --window "$win" "$k"
        case $k in t | l | Return) sleep 1 ;; *) sleep 0.1 ;; esac # an editor opening or closing
    done
    sleep 0.5
    xdotool mousemove --window "$win" 241 61 click 1
    sleep 1
}

# The headless scripts: the same set-up, then the computer's moves while
# the person lets his time run out (the game), or only the key to quit.
{
    echo "key t"; echo "key Home"
    i=0; while [ $i -lt 15 ]; do echo "key Right"; i=$((i + 1)); done
    echo "key Enter"; echo "key l"; echo "key Right"; echo "key Enter"; echo "key n"
    echo "wait 300"; echo "click 120 30"; echo "wait 119000"
} >"$work/game20.txt"
echo "key q" >"$work/quit.txt"
headless_cpu() { # $1 runner, $2 script: processor time in ms
    rm -f "$work/game"/*
    cp "$root"/data/* "$work/game/"
    (cd "$work/game" && "$work/run-cpu" "$1" "$2" 2>/dev/null) | awk '$1 == "cpu_us" { printf "%.3f", $2 / 1000 }'
}

# One round of every figure of game $1 (its headless runner $2), into
# variables prefixed $3.
measure_game() {
    for mode in dummy disk none default; do
        start_game "$1" "$mode"
        eval "${3}_first_$mode=\"\${${3}_first_$mode:-} $first\""
        stop_game
        sleep 0.3
    done
    start_game "$1" dummy
    # (after 12 s: the sound device, paused since the start, has been let go
    # after its 10 s of silence, as it is whenever the game has been quiet)
    sleep 12
    set -- "$1" "$2" "$3" $(cpu_over "$gpid" "$xpid" "$idle_s")
    eval "${3}_idle=\"\${${3}_idle:-} $4\"; ${3}_idle_x=\"\${${3}_idle_x:-} $5\"; ${3}_wakes=\"\${${3}_wakes:-} $6\""
    set -- "$1" "$2" "$3" $(cpu_pointer "$gpid" "$win")
    eval "${3}_ptr=\"\${${3}_ptr:-} $4\"; ${3}_ptr_x=\"\${${3}_ptr_x:-} $5\"; ${3}_ptr_hz=\"\${${3}_ptr_hz:-} $6\""
    set -- "$1" "$2" "$3" $(x_waits "$gpid" "$win")
    [ "$4" = - ] || eval "${3}_waits=\"\${${3}_waits:-} $(awk -v w="$4" -v n="$5" 'BEGIN { printf "%.3f", (n > 0 ? w / n : 0) }')\""
    start_play
    set -- "$1" "$2" "$3" $(cpu_over "$gpid" "$xpid" "$idle_s")
    if kill -0 "$gpid" 2>/dev/null; then
        eval "${3}_play=\"\${${3}_play:-} $4\""
        eval "${3}_peak=\"\${${3}_peak:-} $(peak_kb "$gpid")\""
    else
        echo "($1 ended before the game in play was measured: a key was lost?)" >&2
    fi
    stop_game
    if [ -x "$2" ]; then
        eval "${3}_h_game=\"\${${3}_h_game:-} $(headless_cpu "$2" "$work/game20.txt")\""
        eval "${3}_h_quit=\"\${${3}_h_quit:-} $(headless_cpu "$2" "$work/quit.txt")\""
    fi
}

measure_dosbox() {
    (cd "$work/home" && HOME="$work/home" exec dosbox >/dev/null 2>&1) &
    dpid=$!
    sleep 5
    set -- $(cpu_over "$dpid" "$xpid" "$idle_s")
    idle=$1
    dwakes=$3
    dwin=$(xdotool search --pid "$dpid" 2>/dev/null | tail -n 1)
    ptr=""
    [ -z "$dwin" ] || ptr=$(cpu_pointer "$dpid" "$dwin")
    peak=$(peak_kb "$dpid")
    # (a DOSBox that ended meanwhile gives no figures for the round)
    if kill "$dpid" 2>/dev/null; then
        dos_idle="${dos_idle:-} $idle"
        dos_wakes="${dos_wakes:-} $dwakes"
        if [ -n "$ptr" ]; then
            set -- $ptr
            dos_ptr="${dos_ptr:-} $1"; dos_ptr_x="${dos_ptr_x:-} $2"
        fi
        dos_peak="${dos_peak:-} $peak"
    else
        echo "(DOSBox ended by itself: no figures of it this round)" >&2
    fi
    wait "$dpid" 2>/dev/null || true; dpid=""
}

have_dosbox=no
command -v dosbox >/dev/null 2>&1 && have_dosbox=yes
sleep 1
r=1
while [ $r -le "$rounds" ]; do
    echo "round $r of $rounds" >&2
    measure_game "$game" "$build/tervalor-headless" now
    [ -z "$baseline" ] || measure_game "$baseline/tervalor" "$baseline/tervalor-headless" base
    [ $have_dosbox = no ] || measure_dosbox
    r=$((r + 1))
done

# ---------------------------------------------------------------- report
ratio() { # median of $1 over median of $2
    m1=$(echo $1 | tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    m2=$(echo $2 | tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    [ -n "$m2" ] && awk -v a="$m1" -v b="$m2" 'BEGIN { if (b > 0) printf "1/%.1f", b / a; else print "-" }' || echo "-"
}
row() { printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4"; }
echo
echo "$rounds rounds, min / median / max; CPU in % of one core"
if [ $have_dosbox = no ]; then echo "(DOSBox is not installed: its column stays empty)"; fi
echo
row "figure" "tervalor" "${baseline:+baseline / }DOSBox 0.74" "ratio to DOSBox idle"
row "---" "---" "---" "---"
FMT=%.0f
for mode in dummy disk none default; do
    eval "v=\$now_first_$mode"
    b=""; [ -z "$baseline" ] || { eval "b=\$base_first_$mode"; b="$(spread $b) / "; }
    row "exec to the first menu frame, sound: $mode (ms)" "$(spread $v)" "$b-" ""
done
FMT=%.3f
b=""; [ -z "$baseline" ] || b="$(spread $base_idle) / "
row "CPU, menu waiting $idle_s s" "$(spread $now_idle)" "$b$(spread ${dos_idle:-})" "$(ratio "$now_idle" "${dos_idle:-}")"
row "CPU of the X server meanwhile" "$(spread $now_idle_x)" "-" ""
FMT=%.1f
b=""; [ -z "$baseline" ] || b="$(spread $base_wakes) / "
row "wake-ups a second meanwhile, every thread" "$(spread $now_wakes)" "$b$(spread ${dos_wakes:-})" ""
FMT=%.3f
b=""; [ -z "$baseline" ] || b="$(spread $base_ptr) / "
row "CPU, pointer moving over the window (rate below)" "$(spread $now_ptr)" "$b$(spread ${dos_ptr:-})" "$(ratio "$now_ptr" "${dos_idle:-}")"
b=""; [ -z "$baseline" ] || b="$(spread $base_ptr_x) / "
row "CPU of the X server meanwhile" "$(spread $now_ptr_x)" "$b$(spread ${dos_ptr_x:-})" ""
FMT=%.0f
row "pointer moves a second reached" "$(spread $now_ptr_hz)" "" ""
if [ -n "${now_waits:-}" ]; then
    FMT=%.2f
    b=""; [ -z "$baseline" ] || b="$(spread ${base_waits:-})"
    row "waits for the X server's answer per present (strace, pointer moving)" "$(spread $now_waits)" "$b" ""
fi
FMT=%.3f
b=""; [ -z "$baseline" ] || b="$(spread $base_play) / "
row "CPU, 20 x 20 game in play, countdown running" "$(spread $now_play)" "$b-" ""
if [ -n "${now_h_game:-}" ]; then
    b=""; [ -z "$baseline" ] || b="$(spread $base_h_game)"
    row "headless 20 x 20 game, processor ms" "$(spread $now_h_game)" "$b" ""
    b=""; [ -z "$baseline" ] || b="$(spread $base_h_quit)"
    row "headless start-and-quit, processor ms" "$(spread $now_h_quit)" "$b" ""
fi
FMT=%.1f
kb_mb() { echo "$@" | tr ' ' '\n' | grep . | awk '{ print $1 / 1024 }' | tr '\n' ' '; }
b=""; [ -z "$baseline" ] || b="$(spread $(kb_mb $base_peak)) / "
row "peak memory (MB)" "$(spread $(kb_mb $now_peak))" "$b$(spread $(kb_mb ${dos_peak:-}))" ""

# One computer move: the search and the redraw of the board, in-process.
for dir in "$build/bench" "$build/../ci/bench"; do
    if [ -x "$dir/computer_bench" ] && [ -x "$dir/board_bench" ]; then
        echo
        echo "one computer move on 20 x 20 (benchmarks, $dir):"
        "$dir/computer_bench" --benchmark_filter='computer_search/0' 2>/dev/null | grep '^computer_search' || true
        "$dir/board_bench" 2>/dev/null | grep '^BM_' || true
        break
    fi
done
