#!/usr/bin/env bash
# CPU of the game in a level with its hint pulsing, then with the pause popup open over it, in
# one run under its own Xvfb: what pausing saves. Usage: bench/paused.sh BUILD_DIR [ROUNDS]
# (IDLE seconds measured each way, default 5). Needs xvfb-run and xdotool.
set -euo pipefail
build=${1:?usage: bench/paused.sh BUILD_DIR [ROUNDS]}
runs=${2:-5}
idle=${IDLE:-5}
if [[ -z ${CUBEFALL_PAUSED_XVFB:-} ]]; then
    command -v xdotool >/dev/null || { echo "paused.sh: needs xdotool (apt-get install xdotool)" >&2; exit 1; }
    CUBEFALL_PAUSED_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpu_ns() {  # CPU time of every thread of PID so far
    local total=0 t run _
    for t in /proc/"$1"/task/*; do
        read -r run _ < "$t/schedstat" 2>/dev/null || continue
        total=$((total + run))
    done
    echo "$total"
}
busy() {  # percent of a core over IDLE seconds from now
    local c0 c1
    c0=$(cpu_ns "$1")
    sleep "$idle"
    c1=$(cpu_ns "$1")
    awk -v a="$c0" -v b="$c1" -v s="$idle" 'BEGIN { printf "%.2f", (b - a) / 1e9 / s * 100 }'
}
click() {  # at this fraction of the window's width and height
    read -r ww wh < <(xdotool getwindowgeometry "$1" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
    xdotool mousemove --window "$1" "$(awk -v w="$ww" -v f="$2" 'BEGIN { printf "%d", w * f }')" \
        "$(awk -v h="$wh" -v f="$3" 'BEGIN { printf "%d", h * f }')" click 1
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for _ in $(seq 1 "$runs"); do
    # A returning player: how to play was seen before, so "new game" goes straight to a level.
    rm -rf "$work/data" && mkdir -p "$work/data" && printf '{"howtoplay": "seen"}\n' > "$work/data/settings.json"
    "$build/cubefall" --seed 1 --data "$work/data" 2>/dev/null &
    pid=$!
    win=$(xdotool search --sync --pid "$pid" --name Cubefall | head -1)
    sleep 2
    click "$win" 0.5 0.5875   # "new game"
    sleep 9                   # the board is built and its hint pulses
    playing=$(busy "$pid")
    click "$win" 0.9167 0.0375  # the pause button, top right
    sleep 1                   # the popup has come in
    paused=$(busy "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$playing $paused" >> "$work/runs"
    sleep 1
done
echo "rounds: $runs; $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
printf "CPU in a level, hint pulsing:        %6.2f %% of a core (median)\n" "$(awk '{ print $1 }' "$work/runs" | median)"
printf "CPU with the pause popup over it:    %6.2f %% of a core (median)\n" "$(awk '{ print $2 }' "$work/runs" | median)"
