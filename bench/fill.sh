#!/usr/bin/env bash
# What the desktop's fill and present cost, the game's own work held fixed: one scripted game (a
# seeded level, a tap on a bottom-half cell every 30 frames at 1/60 s, each frame shown as a
# player's run shows it, no waiting) played in each of these ways at the same time, each under
# an Xvfb of its own, so that every way of a round meets the same load on a shared machine:
#   shipped  as the game runs
#   apart    CUBEFALL_PRESENT_APART=1: each repainted rectangle put on screen by a call of its own
#   whole    CUBEFALL_WHOLE_FRAMES=1: every frame drawn whole and swapped (no kept copy)
#   other    with OTHER_BUILD_DIR: that build as it runs (another commit, or a change to weigh)
# It prints, for each way, the median CPU (user + system: the game, xvfb-run and its X server)
# of a run, and the median over the rounds of its difference to "shipped" per frame.
#   bench/fill.sh [BUILD_DIR [OTHER_BUILD_DIR]] (default build/); RUNS=N rounds (default 7), TAPS (default 20)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${RUNS:-7}
taps=${TAPS:-20}
other=""
if [[ -n "${2:-}" ]]; then other=$(cd "$2" && pwd); fi
for b in "$build" ${other:+"$other"}; do
    [[ -x $b/cubefall ]] || { echo "fill: no $b/cubefall" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "fill: needs xvfb-run" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
    echo "press MainMenuPanel NewGame"
    echo "advance 3"
    for k in $(seq 0 $((taps - 1))); do
        # The cells bench/measure.sh clicks, in its order.
        awk -v k="$k" 'BEGIN { srand(k + 1); r = int(rand() * 5); c = int(rand() * 10); printf "tap %d %d\nframes 30\n", r, c }'
    done
    echo "state"
    echo "quit"
} > "$work/script.txt"

ways=(shipped apart whole)
envs=("CUBEFALL_FILL_WAY=shipped" "CUBEFALL_PRESENT_APART=1" "CUBEFALL_WHOLE_FRAMES=1")
builds=("$build" "$build" "$build")
if [[ -n $other ]]; then
    ways+=(other)
    envs+=("CUBEFALL_FILL_WAY=other")
    builds+=("$other")
fi

# One way's run: appends its CPU in ms to $work/WAY.runs.
play() {
    local way=$1 data="$work/$1.data" TIMEFORMAT='%U %S' t
    rm -rf "$data" && mkdir -p "$data" && printf '{"howtoplay": "seen"}\n' > "$data/settings.json"
    t=$( { time xvfb-run -a -s "-screen 0 1280x1024x24" env "$2" "$3/cubefall" --seed 1 --step 0.0166666667 \
        --data "$data" --script "$work/script.txt" > "$work/$way.json" 2> "$work/$way.err"; } 2>&1 )
    grep -q '"board"' "$work/$way.json" || { echo "fill: the $way run failed:" >&2; cat "$work/$way.err" >&2; return 1; }
    awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.0f\n", (a[1] + a[2]) * 1000 }' >> "$work/$way.runs"
}

for i in $(seq 1 "$runs"); do
    pids=()
    for w in "${!ways[@]}"; do
        play "${ways[$w]}" "${envs[$w]}" "${builds[$w]}" &
        pids+=("$!")
    done
    for p in "${pids[@]}"; do wait "$p"; done
done
frames=$(grep -o '"frames":[0-9]*' "$work/shipped.json" | tail -1 | cut -d: -f2)
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "rounds: $runs (medians), $taps taps, $frames frames a run; $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
for w in "${!ways[@]}"; do
    m=$(median < "$work/${ways[$w]}.runs")
    d=$(paste -d' ' "$work/${ways[$w]}.runs" "$work/shipped.runs" | awk '{ print $1 - $2 }' | median)
    printf "%-8s %6.0f ms CPU a run  %+7.3f ms a frame against shipped  (rounds: %s)\n" "${ways[$w]}" "$m" \
        "$(awk -v d="$d" -v f="$frames" 'BEGIN { print d / f }')" "$(tr '\n' ' ' < "$work/${ways[$w]}.runs")"
done
