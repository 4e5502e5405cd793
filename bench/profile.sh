#!/usr/bin/env bash
# Where the desktop game's CPU goes, by shared object, as a returning player sees it: under its
# own Xvfb, "new game", LEVEL s later (default 9) `perf record` of the game for SECONDS (default
# 15) either left alone ("still") or clicked every half second on the cells bench/measure.sh
# clicks ("play"). "[JIT]" is llvmpipe's compiled shader code (filling pixels), swrast_dri.so the
# rest of the GL driver.
#   bench/profile.sh [BUILD_DIR] [play|still]       (needs perf and xdotool)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
mode=${2:-play}
level=${LEVEL:-9}
seconds=${SECONDS_RECORDED:-15}
[[ $mode == play || $mode == still ]] || { echo "profile: play or still" >&2; exit 1; }
if [[ -z "${CUBEFALL_PROFILE_INNER:-}" ]]; then
    command -v perf >/dev/null || { echo "profile: needs perf" >&2; exit 1; }
    if ! command -v xdotool >/dev/null; then
        . "$here/../tools/setup.sh"
        cubefall_install "${CUBEFALL_BENCH_PACKAGES[@]}"
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env CUBEFALL_PROFILE_INNER=1 LEVEL="$level" SECONDS_RECORDED="$seconds" "$0" "$build" "$mode"
fi
work=$(mktemp -d)
trap 'kill "$game" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/data" && printf '{"howtoplay": "seen"}\n' > "$work/data/settings.json"
"$build/cubefall" --seed 1 --data "$work/data" 2> "$work/game.log" &
game=$!
win=$(xdotool search --sync --pid "$game" --name Cubefall | head -1)
sleep 2
click() {
    local ww wh
    read -r ww wh < <(xdotool getwindowgeometry "$win" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
    xdotool mousemove --window "$win" "$(awk -v w="$ww" -v f="$1" 'BEGIN { printf "%d", w * f }')" \
        "$(awk -v h="$wh" -v f="$2" 'BEGIN { printf "%d", h * f }')" click 1
}
click 0.5 0.5875  # "new game"
sleep "$level"
perf record -F 2000 -p "$game" -o "$work/perf.data" -- sleep "$seconds" > /dev/null 2>&1 &
rec=$!
if [[ $mode == play ]]; then
    t1=$EPOCHREALTIME
    for k in $(seq 0 $((seconds * 2 - 1))); do
        read -r cx cy < <(awk -v k="$k" 'BEGIN { srand(k + 1); r = int(rand() * 5); c = int(rand() * 10)
            printf "%.4f %.4f\n", (360 - 315 + 70 * c) / 720, (640 + 411 - 70 * r) / 1280 }')
        click "$cx" "$cy"
        sleep "$(awk -v t1="$t1" -v now="$EPOCHREALTIME" -v k="$k" 'BEGIN { d = t1 + (k + 1) * 0.5 - now; print (d > 0 ? d : 0) }')"
    done
fi
wait "$rec"
samples=$(perf report -i "$work/perf.data" --no-children --sort dso -F sample,dso 2> /dev/null | awk '!/^#/ && NF { s += $1 } END { print s }')
echo "$mode: $samples samples at 2000 a second over $seconds s: $(awk -v s="$samples" -v t="$seconds" 'BEGIN { printf "%.1f", s / 2000 / t * 100 }') % of a core; by shared object:"
perf report -i "$work/perf.data" --no-children --sort dso -F overhead,dso 2> /dev/null | awk '!/^#/ && NF' | sort -rn | head -6 | sed 's/\[JIT\] tid [0-9]*/[JIT]/; s/^/  /'
