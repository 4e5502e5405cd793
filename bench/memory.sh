#!/usr/bin/env bash
# Where the anonymous memory is, SETTLE s (default 5) after start, for the empty window and the
# game (a returning player at the main menu), under one Xvfb: the heap, and each larger block
# the C library maps on its own. Big blocks are mapped alone here (MALLOC_MMAP_THRESHOLD_), so a
# texture's copy or a pixel buffer shows as a region of its size instead of hiding in the heap.
# The game runs twice: without a sound device (as under Xvfb, and as bench/measure.sh sees it),
# then with one, OpenAL's wave writer (into /dev/null) standing in for a sound card, so the
# music and the sound library's own memory show.
#   bench/memory.sh [BUILD_DIR]    (default build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
settle=${SETTLE:-5}
if [[ -z ${CUBEFALL_MEMORY_XVFB:-} ]]; then
    CUBEFALL_MEMORY_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" && printf '{"howtoplay": "seen"}\n' > "$work/data/settings.json"

regions() {  # anonymous kB by region of PID, the larger ones
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "" ? "(mapped alone)" : $6) }
         /^Anonymous:/ { if ($2 >= 256) printf "  %8d kB  %s\n", $2, name; else small += $2 }
         END { printf "  %8d kB  (smaller regions)\n", small }' /proc/"$1"/smaps | sort -rn
}

printf '[general]\ndrivers = wave\n[wave]\nfile = /dev/null\n' > "$work/alsoft.conf"

for run in empty_window cubefall "cubefall with sound"; do
    prog=${run%% *}
    args=()
    sound=()
    [[ $prog == cubefall ]] && args=(--seed 1 --data "$work/data")
    [[ $run == *sound ]] && sound=(ALSOFT_CONF="$work/alsoft.conf")
    env "${sound[@]}" MALLOC_MMAP_THRESHOLD_=65536 "$build/$prog" "${args[@]}" 2>/dev/null &
    pid=$!
    sleep "$settle"
    echo "$run: RssAnon $(awk '$1 == "RssAnon:" { print $2 }' /proc/"$pid"/status) kB"
    regions "$pid"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    sleep 1
done
