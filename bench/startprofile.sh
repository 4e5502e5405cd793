#!/usr/bin/env bash
# Where the CPU of a start goes: the game (a returning player, the main menu) or the empty window,
# sampled by perf (4000 a second, every thread) for SETTLE s (default 5) from its exec under its
# own Xvfb, then summed by thread (the main one, then the helpers in the order they first ran),
# by library, and by SLICE ms (default 50) of the first second. perf slows what it samples a
# little: read the shares, and bench/measure.sh for the times themselves.
#   bench/startprofile.sh [BUILD_DIR] [empty]    (default build/; needs perf: Debian linux-perf)
# With `phases` instead, no perf: RUNS starts (default 5) with the game's own trace of its start's
# steps (CUBEFALL_TRACE_START), each step's median end (ms since before main) and the CPU its
# thread spent in it, then the CPU of every thread still running at SETTLE s (/proc).
#   bench/startprofile.sh BUILD_DIR phases
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
what=${2:-game}
settle=${SETTLE:-5}
slice=${SLICE:-50}
[[ $what == phases ]] || command -v perf >/dev/null || { echo "startprofile: needs perf (apt-get install linux-perf)" >&2; exit 1; }
if [[ -z ${CUBEFALL_PROFILE_XVFB:-} ]]; then
    CUBEFALL_PROFILE_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$build" "$what"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" && printf '{"howtoplay": "seen"}\n' > "$work/data/settings.json"
if [[ $what == phases ]]; then
    hz=$(getconf CLK_TCK)
    for i in $(seq 1 "${RUNS:-5}"); do
        CUBEFALL_TRACE_START=1 "$build/cubefall" --seed 1 --data "$work/data" 2> "$work/steps.$i" &
        pid=$!
        sleep "$settle"
        # The whole process (ended threads included), then each live thread: "thread NAME MS".
        awk -v hz="$hz" '{ sub(/^.*\) /, ""); print "process", "all", ($12 + $13) * 1000 / hz }' /proc/$pid/stat >> "$work/steps.$i"
        for t in /proc/$pid/task/*; do
            awk -v hz="$hz" -v n="$(tr ' ' _ < "$t/comm")" '{ sub(/^.*\) /, ""); print "thread", n, ($12 + $13) * 1000 / hz }' "$t/stat"
        done >> "$work/steps.$i"
        kill "$pid"; wait "$pid" 2>/dev/null || true
        sleep 1
    done
    awk '
        FNR == 1 { delete last }
        function median(key,   n, i, j, t, v) {
            n = split(vals[key], v, " ")
            for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
            return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        }
        function add(key, x) { if (!(key in vals)) order[++keys] = key; vals[key] = vals[key] " " x }
        $1 == "start-step" {
            # The main thread: main, window, renderer, first-frame, after-first-frame, pools, opening;
            # the helpers: art (the pictures), sound and scene (the scene, its sound device first).
            step = $2; add("end " step, $3); add("cpu " step, $4); if ($5 > 0) add("frames " step, $5)
            prev = (step == "scene") ? last["sound"] : (step == "art" || step == "sound") ? 0 : last["main-thread"]
            add("spent " step, $4 - prev)
            last[step] = $4; if (step != "art" && step != "sound" && step != "scene") last["main-thread"] = $4
        }
        $1 == "process" || $1 == "thread" { add($1 " " $2, $3) }
        END {
            printf "%-22s %10s %12s %12s\n", "step (median)", "ends at ms", "its CPU ms", "thread CPU"
            for (k = 1; k <= keys; k++) {
                split(order[k], w, " ")
                if (w[1] != "end") continue
                s = w[2]
                printf "%-22s %10.1f %12.1f %12.1f%s\n", s, median("end " s), median("spent " s), median("cpu " s),
                       ("frames " s in vals) ? sprintf("   (%d frames drawn)", median("frames " s)) : ""
            }
            printf "at %s s, CPU so far (ms; ended threads only in the whole):\n", '"$settle"'
            for (k = 1; k <= keys; k++) if (order[k] ~ /^(process|thread) /) printf "  %-30s %8.0f\n", order[k], median(order[k])
        }' "$work"/steps.*
    exit 0
fi
if [[ $what == empty ]]; then prog=("$build/empty_window"); else prog=("$build/cubefall" --seed 1 --data "$work/data"); fi
perf record -q -F 4000 -o "$work/perf.data" -- "${prog[@]}" 2>/dev/null &
rec=$!
sleep "$settle"
kill -INT "$rec" 2>/dev/null || true  # perf stops, and ends the program it started
wait "$rec" 2>/dev/null || true
perf script -i "$work/perf.data" -F tid,time,ip,dso 2>/dev/null > "$work/samples"
awk -v slice="$slice" '
    function group(d) {
        if (d ~ /perf-[0-9]+\.map|JIT/) return "llvmpipe shaders (JIT)"
        if (d ~ /kernel/) return "kernel"
        if (d ~ /libLLVM/) return "LLVM (shader code)"
        if (d ~ /dri\/|libGLX_mesa|libglapi|libgallium/) return "Mesa"
        if (d ~ /libz\.|libdeflate/) return "inflate (zlib, libdeflate)"
        if (d ~ /ld-linux/) return "dynamic linker"
        if (d ~ /libc\.|libm\.|libstdc\+\+|libgcc/) return "C and C++ libraries"
        if (d ~ /libX|libxcb|libglfw|libGLX\.|libGLdispatch|libexpat|libzstd/) return "X, GLFW, GL dispatch"
        if (d ~ /cubefall|empty_window/) return "the program"
        return "other"
    }
    {
        t = $2; sub(":", "", t)
        d = $NF; tid = $1
        if (!t0) { t0 = t; main = tid }
        if (!(tid in seen)) { seen[tid] = ++threads; order[threads] = tid }
        n++; byThread[tid]++; byGroup[group(d)]++
        b = int((t - t0) * 1000 / slice)
        if (b < 1000 / slice) { bySlice[b]++; if (tid != main) helpers[b]++ }
    }
    END {
        ms = 1000 / 4000
        printf "samples %d: %.0f ms of CPU in the first seconds\n", n, n * ms
        print "by thread:"
        for (i = 1; i <= threads; i++)
            if (order[i] == main || byThread[order[i]] * ms >= 2)
                printf "  %-22s %7.1f ms\n", (order[i] == main ? "main" : "helper " (i - 1)), byThread[order[i]] * ms
            else { few++; fewMs += byThread[order[i]] * ms }
        if (few) printf "  %-22s %7.1f ms\n", few " others (under 2 ms each)", fewMs
        print "by library:"
        for (g in byGroup) printf "  %7.1f ms  %s\n", byGroup[g] * ms, g | "sort -rn"
        close("sort -rn")
        printf "by %d ms from exec (all threads, of which helpers):\n", slice
        for (b = 0; b < 1000 / slice; b++)
            if (bySlice[b]) printf "  %4d ms  %6.1f ms  %6.1f ms\n", b * slice, bySlice[b] * ms, helpers[b] * ms
    }' "$work/samples"
