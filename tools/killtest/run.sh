#!/usr/bin/env bash
# The kill test at full length: builds the game and kills KILLS sessions (default 10000) on one
# data folder, then says on which machine.   usage: tools/killtest/run.sh [KILLS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/setup.sh
cubefall_install "${CUBEFALL_BUILD_PACKAGES[@]}" "${CUBEFALL_TEST_PACKAGES[@]}"
cubefall_configure build -DCUBEFALL_TESTS=ON
cmake --build build -j "${JOBS:-8}" --target cubefall cubefall_killtest >/dev/null
start=$(date +%s)
build/cubefall_killtest --game build/cubefall --kills "${1:-10000}" --seed "${2:-2026}" --dir build/killtest-long
echo "took $(( $(date +%s) - start )) s on $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)), $(git rev-parse --short HEAD)"
