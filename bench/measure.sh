#!/usr/bin/env bash
# The desktop game beside an empty GLES2 window under one Xvfb: start-up, memory, CPU still,
# hidden and in play.
#   bench/measure.sh [BUILD_DIR [OTHER_BUILD_DIR]]    (built with -DCUBEFALL_BENCH=ON; default build/)
# RUNS=N rounds (default 15); each round runs the empty window, then the game, interleaved, and
# figures are medians. Each round, for both programs from their exec: when the first frame is
# shown, the CPU of the first SETTLE s (default 5), then anonymous memory (RssAnon) and VmRSS,
# then the CPU of the IDLE s after (default 5: the main menu). Then, for the game alone, as a
# returning player (how to play seen): "new game", LEVEL s later (default 9: the board is built,
# its hint pulses) the CPU of IDLE s left alone; the same with the window unmapped (minimised,
# as far as a server without a window manager goes) and with it covered by another window; then
# PLAY s (default 30) of a click on a cell every half second, with the CPU per drawn frame.
# Beside that, the empty window clearing and swapping without end: what a drawn frame costs at
# the least. CUBEFALL_WHOLE_FRAMES=1 has the game draw every frame whole (no kept copy).
# With OTHER_BUILD_DIR its game is measured too, in the same rounds, right after the first (say,
# main's build beside a branch's), and reported beside it against the same empty window.
# The game keeps its decoded pictures in the user's cache folder, as Mesa keeps its shaders: the
# rounds start as a returning player's start does. COLD=1 gives each game run an empty cache
# folder of its own (Mesa's shader cache stays where it is), as the first start after an install.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
other=${2:+$(cd "$2" && pwd)}
runs=${RUNS:-15}
settle=${SETTLE:-5}
idle=${IDLE:-5}
level=${LEVEL:-9}
play=${PLAY:-30}

if [[ -z "${CUBEFALL_MEASURE_INNER:-}" ]]; then
    # xdotool clicks and hides windows like a player.
    if ! command -v xdotool >/dev/null; then
        . "$here/../tools/setup.sh"
        cubefall_install "${CUBEFALL_BENCH_PACKAGES[@]}"
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env CUBEFALL_MEASURE_INNER=1 "$0" "$build" ${other:+"$other"}
fi

for prog in "$build/empty_window" "$build/cubefall" ${other:+"$other/cubefall"}; do
    [[ -x $prog ]] || { echo "measure: no $prog (configure with -DCUBEFALL_BENCH=ON and build)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hz=$(getconf CLK_TCK)

# CPU time of PID so far, nanoseconds, from the scheduler's counters of its live threads:
# "all raster", where raster is Mesa's software rasteriser threads (llvmpipe-N), the GPU's work
# on this stack.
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

# CPU of PID since its exec, milliseconds, threads that have ended included (user + system).
cpu_since_exec_ms() {
    awk -v hz="$hz" '{ sub(/^.*\) /, ""); print ($12 + $13) * 1000 / hz }' /proc/"$1"/stat
}

# Percent of a core (all threads, rasteriser threads) over SECONDS from now.
busy() {
    local c0 c1
    c0=$(cpu_ns "$1")
    sleep "$2"
    c1=$(cpu_ns "$1")
    awk -v c0="$c0" -v c1="$c1" -v s="$2" 'BEGIN {
        split(c0, a, " "); split(c1, b, " ")
        printf "%.3f %.3f", (b[1] - a[1]) / 1e9 / s * 100, (b[2] - a[2]) / 1e9 / s * 100 }'
}

sleep_until() {  # seconds since t0
    sleep "$(awk -v t0="$1" -v now="$EPOCHREALTIME" -v s="$2" 'BEGIN { d = t0 + s - now; print (d > 0 ? d : 0) }')"
}

# The count of frames drawn that LOG's program prints on SIGUSR1.
frames_drawn() {
    local n before
    before=$(grep -c ' frames-drawn ' "$2" || true)
    kill -USR1 "$1"
    for _ in $(seq 1 100); do
        n=$(grep -c ' frames-drawn ' "$2" || true)
        ((n > before)) && break
        sleep 0.02
    done
    grep ' frames-drawn ' "$2" | tail -1 | awk '{ print $3 }'
}

status_kb() { awk -v k="$2:" '$1 == k { print $2 }' /proc/"$1"/status; }

# Clicks at a fraction of WINDOW's width and height.
click() {
    local ww wh
    read -r ww wh < <(xdotool getwindowgeometry "$1" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
    xdotool mousemove --window "$1" "$(awk -v w="$ww" -v f="$2" 'BEGIN { printf "%d", w * f }')" \
        "$(awk -v h="$wh" -v f="$3" 'BEGIN { printf "%d", h * f }')" click 1
}

# Starts a program with its stderr timestamped into $work/NAME.log; sets `pid`.
start() {
    local name=$1 line; shift
    : > "$work/$name.log"
    CUBEFALL_TRACE_FIRST_FRAME=1 "$@" 2> >(while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done >> "$work/$name.log") &
    pid=$!
}

stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# One run: prints "exec_ms main_ms cpu5_ms anon_kb rss_kb menu_% menu_raster_%", then for the
# game "level_% level_raster_% unmapped_% covered_% play_% play_frames play_ms_per_frame".
measure() {
    local name=$1; shift
    local log="$work/$name.log" t0 line ff_at ff_self cpu5 anon rss menu rest="" win f0 f1 c0 c1 cover
    t0=$EPOCHREALTIME
    start "$name" "$@"
    for _ in $(seq 1 400); do
        grep -q ' first-frame ' "$log" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    line=$(grep -m1 ' first-frame ' "$log" || true)
    if [[ -z $line ]]; then
        echo "measure: $name drew no first frame; its stderr:" >&2
        cat "$log" >&2
        stop "$pid"
        exit 1
    fi
    read -r ff_at _ ff_self <<< "$line"
    sleep_until "$t0" "$settle"
    cpu5=$(cpu_since_exec_ms "$pid")
    anon=$(status_kb "$pid" RssAnon)
    rss=$(status_kb "$pid" VmRSS)
    menu=$(busy "$pid" "$idle")
    if [[ $name == game* ]]; then
        local game=$pid
        win=$(xdotool search --sync --pid "$game" --name Cubefall | head -1)
        click "$win" 0.5 0.5875  # "new game", in the middle, 470/800 of the height down
        sleep "$level"
        rest=$(busy "$game" "$idle")
        xdotool windowunmap "$win"
        sleep 1
        rest+=" $(busy "$game" "$idle" | cut -d' ' -f1)"
        xdotool windowmap "$win"
        sleep 1
        # Another window of the same size over it (the newest is on top).
        start cover "$build/empty_window"
        cover=$pid
        for _ in $(seq 1 100); do grep -q ' first-frame ' "$work/cover.log" && break; sleep 0.05; done
        sleep 1
        rest+=" $(busy "$game" "$idle" | cut -d' ' -f1)"
        stop "$cover"
        sleep 1
        # A cell a click, every half second, in an order fixed for every round: the bottom half
        # of the board, where groups fall into place.
        f0=$(frames_drawn "$game" "$log")
        c0=$(cpu_ns "$game" | cut -d' ' -f1)
        local t1=$EPOCHREALTIME k
        for k in $(seq 0 $((play * 2 - 1))); do
            read -r cx cy < <(awk -v k="$k" 'BEGIN { srand(k + 1); r = int(rand() * 5); c = int(rand() * 10)
                printf "%.4f %.4f\n", (360 - 315 + 70 * c) / 720, (640 + 411 - 70 * r) / 1280 }')
            click "$win" "$cx" "$cy"
            sleep_until "$t1" "$(awk -v k="$k" 'BEGIN { print (k + 1) * 0.5 }')"
        done
        c1=$(cpu_ns "$game" | cut -d' ' -f1)
        f1=$(frames_drawn "$game" "$log")
        rest+=" $(awk -v c0="$c0" -v c1="$c1" -v f="$((f1 - f0))" -v s="$play" 'BEGIN {
            printf "%.3f %d %.3f", (c1 - c0) / 1e9 / s * 100, f, (f > 0 ? (c1 - c0) / 1e6 / f : 0) }')"
        pid=$game
    fi
    stop "$pid"
    sleep 1  # the server settles before the next program starts
    awk -v t0="$t0" -v at="$ff_at" -v self="$ff_self" -v cpu5="$cpu5" -v anon="$anon" -v rss="$rss" -v menu="$menu" -v rest="$rest" 'BEGIN {
        printf "%.1f %.1f %.0f %d %d %s %s\n", (at - t0) * 1000, self * 1000, cpu5, anon, rss, menu, rest }'
}

# The empty window clearing and swapping: CPU per frame over IDLE s, after a second to settle.
spin() {
    local f0 f1 c0 c1
    start spin "$build/empty_window" --spin
    for _ in $(seq 1 400); do grep -q ' first-frame ' "$work/spin.log" && break; sleep 0.05; done
    sleep 1
    f0=$(frames_drawn "$pid" "$work/spin.log")
    c0=$(cpu_ns "$pid" | cut -d' ' -f1)
    sleep "$idle"
    c1=$(cpu_ns "$pid" | cut -d' ' -f1)
    f1=$(frames_drawn "$pid" "$work/spin.log")
    stop "$pid"
    sleep 1
    awk -v c0="$c0" -v c1="$c1" -v f="$((f1 - f0))" 'BEGIN { printf "%.3f\n", (c1 - c0) / 1e6 / f }'
}

median() { grep -v '^-$' | sort -g | awk '{ v[NR] = $1 } END { if (!NR) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A returning player: nothing else saved, the menu alone on screen.
play_game() {
    local name=$1 prog=$2
    rm -rf "$work/data" && mkdir -p "$work/data" && printf '{"howtoplay": "seen"}\n' > "$work/data/settings.json"
    if [[ -n ${COLD:-} ]]; then
        rm -rf "$work/cold" && mkdir -p "$work/cold"
        MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mesa_shader_cache} XDG_CACHE_HOME=$work/cold \
            measure "$name" "$prog" --seed 1 --data "$work/data"
    else
        measure "$name" "$prog" --seed 1 --data "$work/data"
    fi
}

# Interleaved, so every program sees the same machine.
for i in $(seq 1 "$runs"); do
    measure empty "$build/empty_window" >> "$work/empty.runs"
    spin >> "$work/spin.runs"
    play_game game "$build/cubefall" >> "$work/game.runs"
    [[ -z $other ]] || play_game game2 "$other/cubefall" >> "$work/game2.runs"
done

col() { awk -v c="$2" '{ print $c }' "$work/$1.runs" | median; }
for c in $(seq 1 7); do printf -v "e$c" '%s' "$(col empty "$c")"; done
spin_ms=$(awk '{ print $1 }' "$work/spin.runs" | median)
echo "rounds: $runs (medians); $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)${COLD:+; every game with an empty cache folder}"
echo "GL: $(grep -m1 -h ' gl-renderer ' "$work"/game.log | cut -d' ' -f3-)"

# The table for the game whose rounds are in RUNS (game or game2), built in DIR.
report() {
    local runs_of=$1 dir=$2
    for c in $(seq 1 14); do printf -v "g$c" '%s' "$(col "$runs_of" "$c")"; done
    # The ratios of each round, then their median: rounds share the machine's moods.
    pair() { paste -d' ' "$work/empty.runs" "$work/$runs_of.runs" | awk -v a="$1" -v b="$2" '{ print $(7 + b) / $a }' | median; }
    start_ratio=$(pair 1 1)
    cpu5_ratio=$(pair 3 3)
    frame_ratio=$(paste -d' ' "$work/spin.runs" "$work/$runs_of.runs" | awk '{ print $15 / $1 }' | median)
    echo
    echo "cubefall: $dir"
    awk -v e1="$e1" -v g1="$g1" -v e2="$e2" -v g2="$g2" -v e3="$e3" -v g3="$g3" -v e4="$e4" -v g4="$g4" -v e5="$e5" -v g5="$g5" \
        -v e6="$e6" -v g6="$g6" -v e7="$e7" -v g7="$g7" -v g8="$g8" -v g9="$g9" -v g10="$g10" -v g11="$g11" -v g12="$g12" \
        -v g13="$g13" -v g14="$g14" -v spin="$spin_ms" -v sr="$start_ratio" -v cr="$cpu5_ratio" -v fr="$frame_ratio" \
        -v settle="$settle" -v idle="$idle" -v play="$play" 'BEGIN {
        ok = "met"; no = "MISSED"
        printf "%-44s %12s %12s   %s\n", "", "empty_window", "cubefall", "goal"
        printf "%-44s %9.1f ms %9.1f ms   <= 1.25x empty: %.2fx by rounds %s\n", "exec to first frame shown", e1, g1, sr, (sr <= 1.25) ? ok : no
        printf "%-44s %9.1f ms %9.1f ms\n", "  of which from main (self-timed)", e2, g2
        printf "%-44s %9.0f ms %9.0f ms   <= 2x empty: %.2fx by rounds %s\n", "CPU in the first " settle " s", e3, g3, cr, (cr <= 2) ? ok : no
        printf "%-44s %9.1f MB %9.1f MB   <= empty + 12 MB: +%.1f MB %s\n", "anonymous memory (RssAnon) at " settle " s", e4 / 1024, g4 / 1024,
               (g4 - e4) / 1024, (g4 - e4 <= 12 * 1024) ? ok : no
        printf "%-44s %9.1f MB %9.1f MB   +%.1f MB\n", "VmRSS at " settle " s", e5 / 1024, g5 / 1024, (g5 - e5) / 1024
        printf "%-44s %10.2f %% %10.2f %%\n", "CPU, main menu, " idle " s from " settle " s on", e6, g6
        printf "%-44s %10.2f %% %10.2f %%\n", "  of which software rasteriser", e7, g7
        printf "%-44s %12s %10.2f %%   <= 1%% of a core: %s\n", "CPU, a level left alone (hint pulsing)", "-", g8, (g8 <= 1) ? ok : no
        printf "%-44s %12s %10.2f %%\n", "  of which software rasteriser", "-", g9
        printf "%-44s %12s %10.2f %%   <= 0.3%%: %s\n", "CPU, that level, window unmapped", "-", g10, (g10 <= 0.3) ? ok : no
        printf "%-44s %12s %10.2f %%   <= 0.3%%: %s\n", "CPU, that level, window covered", "-", g11, (g11 <= 0.3) ? ok : no
        printf "%-44s %12s %10.2f %%   <= 20%% of a core: %s\n", "CPU, a click every 0.5 s for " play " s", "-", g12, (g12 <= 20) ? ok : no
        printf "%-44s %9.2f ms %9.2f ms   <= 2.5x empty: %.2fx by rounds %s (%d frames drawn)\n", "CPU per drawn frame (empty: clear + swap)", spin, g14, fr,
               (fr <= 2.5) ? ok : no, g13
    }'
}

report game "$build"
[[ -z $other ]] || report game2 "$other"
echo
echo "empty runs (exec_ms main_ms cpu5_ms anon_kb rss_kb menu_% menu_raster_%), clear + swap ms:"
paste -d' ' "$work/empty.runs" "$work/spin.runs" | sed 's/^/  /'
echo "game runs, $build (the same, then level_% level_raster_% unmapped_% covered_% play_% play_frames play_ms_per_frame):"
sed 's/^/  /' "$work/game.runs"
if [[ -n $other ]]; then
    echo "game runs, $other:"
    sed 's/^/  /' "$work/game2.runs"
fi
