#!/usr/bin/env bash
# Start-up, memory and idle CPU of the game beside an empty GLES2 window, under one Xvfb.
#   bench/measure.sh [BUILD_DIR]    (a build configured with -DCUBEFALL_BENCH=ON; default build/)
# RUNS=N rounds (default 15); each round runs both programs, interleaved; figures are medians.
# SETTLE=S seconds after start before memory is read and the menu's idle window opens
# (default 5), IDLE=S the length of each idle window (default 5), LEVEL=S seconds from the
# click on "new game" until the level's idle window opens (default 9: the board is built and
# its hint pulses). CUBEFALL_WHOLE_FRAMES=1 has the game draw every frame whole (no kept copy).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${RUNS:-15}
settle=${SETTLE:-5}
idle=${IDLE:-5}
level=${LEVEL:-9}

if [[ -z "${CUBEFALL_MEASURE_INNER:-}" ]]; then
    # xdotool clicks "new game" like a player.
    if ! command -v xdotool >/dev/null; then
        . "$here/../tools/setup.sh"
        cubefall_install "${CUBEFALL_BENCH_PACKAGES[@]}"
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env CUBEFALL_MEASURE_INNER=1 "$0" "$build"
fi

for prog in "$build/empty_window" "$build/cubefall"; do
    [[ -x $prog ]] || { echo "measure: no $prog (configure with -DCUBEFALL_BENCH=ON and build)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CPU time of PID's threads so far, nanoseconds, from the scheduler's counters: "all raster",
# where raster is Mesa's software rasteriser threads (llvmpipe-N), the GPU's work on this stack.
cpu_ns() {
    local total=0 raster=0 t run name _
    for t in /proc/"$1"/task/*; do
        read -r run _ < "$t/schedstat" 2>/dev/null || continue
        read -r name < "$t/comm" 2>/dev/null || name=
        total=$((total + run))
        [[ $name == llvmpipe-* ]] && raster=$((raster + run))
    done
    echo "$total $raster"
}

# Percent of a core (all threads, rasteriser threads) over IDLE seconds from now.
idle_cpu() {
    local c0 c1
    c0=$(cpu_ns "$1")
    sleep "$idle"
    c1=$(cpu_ns "$1")
    awk -v c0="$c0" -v c1="$c1" -v idle="$idle" 'BEGIN {
        split(c0, a, " "); split(c1, b, " ")
        printf "%.2f %.2f", (b[1] - a[1]) / 1e9 / idle * 100, (b[2] - a[2]) / 1e9 / idle * 100 }'
}

sleep_until() {  # seconds since t0
    sleep "$(awk -v t0="$1" -v now="$EPOCHREALTIME" -v s="$2" 'BEGIN { d = t0 + s - now; print (d > 0 ? d : 0) }')"
}

# One run: prints "exec_ms main_ms rss_kb cpu_% raster_% level_cpu_% level_raster_%" (the
# level columns "-" for the empty window).
measure() {
    local name=$1; shift
    local log="$work/$name.log" t0 pid line ff_at ff_self rss menu lvl="- -" win
    : > "$log"
    t0=$EPOCHREALTIME
    CUBEFALL_TRACE_FIRST_FRAME=1 "$@" 2> >(while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >> "$log") &
    pid=$!
    for _ in $(seq 1 400); do
        grep -q ' first-frame ' "$log" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    line=$(grep -m1 ' first-frame ' "$log" || true)
    if [[ -z $line ]]; then
        echo "measure: $name drew no first frame; its stderr:" >&2
        cat "$log" >&2
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    read -r ff_at _ ff_self <<< "$line"
    sleep_until "$t0" "$settle"
    rss=$(awk '/^VmRSS:/ { print $2 }' /proc/"$pid"/status)
    menu=$(idle_cpu "$pid")
    if [[ $name == game ]]; then
        # "New game" sits at the middle of the window, 470/800 of its height down.
        win=$(xdotool search --sync --pid "$pid" --name Cubefall | head -1)
        read -r ww wh < <(xdotool getwindowgeometry "$win" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
        xdotool mousemove --window "$win" $((ww / 2)) $((wh * 470 / 800)) click 1
        sleep "$level"
        lvl=$(idle_cpu "$pid")
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    sleep 1  # the server settles before the next program starts
    awk -v t0="$t0" -v at="$ff_at" -v self="$ff_self" -v rss="$rss" -v menu="$menu" -v lvl="$lvl" 'BEGIN {
        printf "%.1f %.1f %d %s %s\n", (at - t0) * 1000, self * 1000, rss, menu, lvl }'
}

median() { grep -v '^-$' | sort -g | awk '{ v[NR] = $1 } END { if (!NR) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Interleaved, so both programs see the same machine.
for i in $(seq 1 "$runs"); do
    measure empty "$build/empty_window" >> "$work/empty.runs"
    # A new player who has seen how to play: nothing saved, the menu alone on screen.
    rm -rf "$work/data" && mkdir -p "$work/data" && printf '{"howtoplay": "seen"}\n' > "$work/data/settings.json"
    measure game "$build/cubefall" --seed 1 --data "$work/data" >> "$work/game.runs"
done

col() { awk -v c="$2" '{ print $c }' "$work/$1.runs" | median; }
for p in empty game; do
    for c in 1 2 3 4 5 6 7; do printf -v "${p}_$c" '%s' "$(col "$p" "$c")"; done
done
# The start-up ratio of each round, then their median: rounds share the machine's moods.
ratio=$(paste -d' ' "$work/empty.runs" "$work/game.runs" | awk '{ print $8 / $1 }' | median)

echo "rounds: $runs (medians); $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "GL: $(grep -m1 -h ' gl-renderer ' "$work"/game.log | cut -d' ' -f3-)"
awk -v e1="$empty_1" -v g1="$game_1" -v e2="$empty_2" -v g2="$game_2" -v e3="$empty_3" -v g3="$game_3" \
    -v e4="$empty_4" -v g4="$game_4" -v e5="$empty_5" -v g5="$game_5" -v g6="$game_6" -v g7="$game_7" \
    -v ratio="$ratio" -v settle="$settle" -v idle="$idle" 'BEGIN {
    ok = "met"; no = "MISSED"
    printf "%-40s %12s %12s   %s\n", "", "empty_window", "cubefall", "goal"
    printf "%-40s %9.1f ms %9.1f ms   <= 1.3x empty: %.2fx (median of the rounds: %.2fx) %s\n", "exec to first frame shown", e1, g1,
           g1 / e1, ratio, (ratio <= 1.3) ? ok : no
    printf "%-40s %9.1f ms %9.1f ms\n", "  of which from main (self-timed)", e2, g2
    printf "%-40s %9.1f MB %9.1f MB   <= empty + 30 MB: +%.1f MB %s\n", "VmRSS " settle " s after start", e3 / 1024, g3 / 1024,
           (g3 - e3) / 1024, (g3 - e3 <= 30 * 1024) ? ok : no
    printf "%-40s %10.2f %% %10.2f %%   < 1%% of a core: %s\n", "CPU, main menu, " idle " s from " settle " s on", e4, g4, (g4 < 1) ? ok : no
    printf "%-40s %10.2f %% %10.2f %%\n", "  of which software rasteriser", e5, g5
    printf "%-40s %12s %10.2f %%   <= 10%% of a core: %s\n", "CPU, in a level, hint pulsing, " idle " s", "-", g6, (g6 <= 10) ? ok : no
    printf "%-40s %12s %10.2f %%\n", "  of which software rasteriser", "-", g7
}'
for p in empty game; do
    echo "$p runs (exec_ms main_ms rss_kb menu_cpu_% menu_raster_% level_cpu_% level_raster_%):"
    sed 's/^/  /' "$work/$p.runs"
done
