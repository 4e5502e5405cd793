#!/usr/bin/env bash
# Start-up, memory and idle CPU of the game beside an empty GLES2 window, under one Xvfb.
#   bench/measure.sh [BUILD_DIR]    (a build configured with -DCUBEFALL_BENCH=ON; default build/)
# RUNS=N runs per program (default 5); each figure is the median of the runs.
# SETTLE=S seconds after start before memory is read and the idle CPU window opens (default 5),
# IDLE=S the length of that window (default 5).
set -euo pipefail

build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
runs=${RUNS:-5}
settle=${SETTLE:-5}
idle=${IDLE:-5}

if [[ -z "${CUBEFALL_MEASURE_INNER:-}" ]]; then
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

# One run: prints "exec_ms main_ms rss_kb cpu_percent raster_cpu_percent".
measure() {
    local name=$1; shift
    local log="$work/$name.log" t0 pid line ff_at ff_self rss c0 c1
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
    sleep "$(awk -v t0="$t0" -v now="$EPOCHREALTIME" -v s="$settle" 'BEGIN { d = t0 + s - now; print (d > 0 ? d : 0) }')"
    rss=$(awk '/^VmRSS:/ { print $2 }' /proc/"$pid"/status)
    c0=$(cpu_ns "$pid")
    sleep "$idle"
    c1=$(cpu_ns "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    sleep 1  # the server settles before the next program starts
    awk -v t0="$t0" -v at="$ff_at" -v self="$ff_self" -v rss="$rss" -v c0="$c0" -v c1="$c1" -v idle="$idle" 'BEGIN {
        split(c0, a, " "); split(c1, b, " ")
        printf "%.1f %.1f %d %.2f %.2f\n", (at - t0) * 1000, self * 1000, rss, (b[1] - a[1]) / 1e9 / idle * 100,
               (b[2] - a[2]) / 1e9 / idle * 100
    }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Interleaved, so both programs see the same machine.
for i in $(seq 1 "$runs"); do
    measure empty "$build/empty_window" >> "$work/empty.runs"
    measure game "$build/cubefall" --seed 1 --data "$work/data" >> "$work/game.runs"
done

col() { awk -v c="$2" '{ print $c }' "$work/$1.runs" | median; }
for p in empty game; do
    for c in 1 2 3 4 5; do printf -v "${p}_$c" '%s' "$(col "$p" "$c")"; done
done

echo "runs per program: $runs (median); $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
awk -v e1="$empty_1" -v g1="$game_1" -v e2="$empty_2" -v g2="$game_2" -v e3="$empty_3" -v g3="$game_3" \
    -v e4="$empty_4" -v g4="$game_4" -v e5="$empty_5" -v g5="$game_5" -v settle="$settle" -v idle="$idle" 'BEGIN {
    ok = "met"; no = "MISSED"
    printf "%-34s %12s %12s   %s\n", "", "empty_window", "cubefall", "goal"
    printf "%-34s %9.1f ms %9.1f ms   <= 1.5x empty: %.2fx %s\n", "exec to first frame shown", e1, g1, g1 / e1, (g1 <= 1.5 * e1) ? ok : no
    printf "%-34s %9.1f ms %9.1f ms\n", "  of which from main (self-timed)", e2, g2
    printf "%-34s %9.1f MB %9.1f MB   <= empty + 15 MB: +%.1f MB %s\n", "VmRSS " settle " s after start", e3 / 1024, g3 / 1024, (g3 - e3) / 1024, (g3 - e3 <= 15 * 1024) ? ok : no
    printf "%-34s %10.2f %% %10.2f %%   < 1%% of a core: %s\n", "CPU, " idle " s from " settle " s on", e4, g4, (g4 < 1) ? ok : no
    printf "%-34s %10.2f %% %10.2f %%\n", "  of which software rasteriser", e5, g5
}'
for p in empty game; do
    echo "$p runs (exec_ms main_ms rss_kb cpu_% raster_cpu_%):"
    sed 's/^/  /' "$work/$p.runs"
done
