#!/usr/bin/env bash
# The frame's CPU cost (bench/FrameBench.cpp: the scene's update, the loop's activity question
# and the draw list, still and through a lightning clear) of one build beside another, in
# interleaved rounds so both see the same machine; figures are medians of the rounds.
#   bench/frame.sh ANCHOR_BUILD [BUILD]   (builds configured with -DCUBEFALL_BENCH=ON; BUILD
#                                         defaults to build/; ANCHOR_BUILD is e.g. one of main)
# RUNS=N rounds (default 7); FILTER=regex of benchmarks (default the frame's own).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
anchor=$(cd "$1" && pwd)
build=$(cd "${2:-$here/../build}" && pwd)
runs=${RUNS:-7}
filter=${FILTER:-'BM_(Frame|Activity|DrawList)'}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq 1 "$runs"); do
    for side in anchor build; do
        dir=$anchor; [[ $side == build ]] && dir=$build
        "$dir/cubefall_bench" --benchmark_filter="$filter" --benchmark_format=json \
            --benchmark_min_time=0.2 > "$work/$side.$i.json" 2>/dev/null
    done
done
python3 - "$work" "$runs" "$anchor" "$build" <<'PY'
import json, os, statistics, sys
work, runs, anchor, build = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
def load(side):
    out = {}
    for i in range(1, runs + 1):
        for b in json.load(open(f"{work}/{side}.{i}.json"))["benchmarks"]:
            # Per frame where the benchmark says so, else per iteration.
            v = b.get("us_per_frame", b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]])
            out.setdefault(b["name"], []).append(v)
    return out
a, n = load("anchor"), load("build")
print(f"{'benchmark (µs per frame or call, median of %d interleaved rounds)' % runs:<62} {'anchor':>9} {'this':>9} {'ratio':>6}")
for name in a:
    if name not in n: continue
    ma, mn = statistics.median(a[name]), statistics.median(n[name])
    print(f"{name:<62} {ma:9.2f} {mn:9.2f} {mn / ma:6.2f}")
print(f"anchor {anchor}, this {build}")
PY
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
echo "machine: $(nproc) x $cpu, $(. /etc/os-release && echo "$PRETTY_NAME")"
