#!/usr/bin/env bash
# Which of llvmpipe's ways of filling our kinds of draw take its fast ("linear") path: each kind
# of draw the renderer makes (bench/fillpath/probe.cpp: a 450 x 800 target covered by a grid of
# quads, as the draw list sends them) into each kind of target, once as the driver chooses and
# once with LP_PERF=no_rast_linear (its linear rasteriser off). Where the two agree, the linear
# path is not taken. Every way runs once a round, in turn, under one Xvfb, with the renderer's
# LP_NUM_THREADS=0; figures are the medians of the rounds' CPU per frame.
#   bench/fillpath.sh        RUNS=N rounds (default 5); TEXTURE=bgra uploads the picture as BGRA
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-5}
if [[ -z "${CUBEFALL_FILLPATH_INNER:-}" ]]; then
    command -v xvfb-run >/dev/null || { echo "fillpath: needs xvfb-run" >&2; exit 1; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env CUBEFALL_FILLPATH_INNER=1 "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/probe" "$here/fillpath/probe.cpp" $(pkg-config --cflags --libs glfw3 glesv2)
export LP_NUM_THREADS=0
targets=(window bare-window fbo-bgra fbo-rgba)
draws=("tinted 0.625" "plain 0.625" "opaque 0.625" "copy 1" "opaque 1.5")
for i in $(seq 1 "$runs"); do
    for t in "${targets[@]}"; do
        for d in "${draws[@]}"; do
            key="$t ${d// /-}"
            # shellcheck disable=SC2086
            "$work/probe" "$t" $d >> "$work/$key.driver"
            # shellcheck disable=SC2086
            LP_PERF=no_rast_linear "$work/probe" "$t" $d >> "$work/$key.nolinear"
        done
    done
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "rounds: $runs (medians), CPU ms a frame of one full 450 x 800 layer; texture ${TEXTURE:-rgba}; $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg); Mesa $(dpkg-query -W -f '${Version}' libgl1-mesa-dri 2>/dev/null || echo '?')"
printf "%-12s %-12s %10s %16s %8s\n" target draw driver no_rast_linear ratio
for t in "${targets[@]}"; do
    for d in "${draws[@]}"; do
        key="$t ${d// /-}"
        a=$(median < "$work/$key.driver")
        b=$(median < "$work/$key.nolinear")
        printf "%-12s %-12s %10.3f %16.3f %8.2f\n" "$t" "${d/ / x}" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')"
    done
done
