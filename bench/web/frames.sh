#!/usr/bin/env bash
# The throttled clears of bench/web/run.mjs (gaps between drawn frames on a CPU slowed 4 times)
# and the game's own share of each animation frame (bench/web/profile.mjs), for two builds of
# the page in interleaved rounds, so both see the same machine.
#   bench/web/frames.sh ANCHOR_SITE [SITE]    (SITE defaults to build-web/site; RUNS=N rounds, default 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
anchor=$(cd "$1" && pwd)
site=$(cd "${2:-$here/../../build-web/site}" && pwd)
runs=${RUNS:-3}
for i in $(seq 1 "$runs"); do
    for side in anchor this; do
        dir=$anchor; [[ $side == this ]] && dir=$site
        CUBEFALL_SITE=$dir ONLY=clears node "$here/run.mjs" | grep -E 'clear|machine' | sed "s/^/$side: /"
        for clear in normal lightning; do
            CUBEFALL_SITE=$dir CLEAR=$clear TOP=0 node "$here/profile.mjs" | sed "s/^/$side $clear: /"
        done
    done
done
echo "anchor $anchor, this $site"
