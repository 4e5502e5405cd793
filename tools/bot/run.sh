#!/usr/bin/env bash
# The playing bot under AddressSanitizer and UndefinedBehaviorSanitizer: builds build-asan and plays
# LEVELS levels (default 1000), then says on which machine. The report lands in build-asan/bot/.
#   usage: tools/bot/run.sh [LEVELS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/setup.sh
cubefall_install "${CUBEFALL_BUILD_PACKAGES[@]}" "${CUBEFALL_TEST_PACKAGES[@]}"
cubefall_configure build-asan -DCUBEFALL_TESTS=OFF -DCUBEFALL_SANITIZE=address,undefined
cmake --build build-asan -j "${JOBS:-8}" --target cubefall_bot >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start=$(date +%s)
build-asan/cubefall_bot --levels "${1:-1000}" --levels-per-game 100 --seed "${2:-1}" --out build-asan/bot
echo "took $(( $(date +%s) - start )) s on $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)), $(git rev-parse --short HEAD)"
