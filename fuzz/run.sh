#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a chosen time, side by
# side, from a scratch copy of the seed corpora. Prints executions, rate and findings per target.
# usage: fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]     (default 60 s, all targets)
#   BUILD=build-fuzz  where to build;  JOBS=8  build jobs
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
cubefall_install "${CUBEFALL_BUILD_PACKAGES[@]}" "${CUBEFALL_FUZZ_PACKAGES[@]}"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(save settings template driver)
build=${BUILD:-build-fuzz}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCUBEFALL_FUZZ=ON -DCUBEFALL_TESTS=OFF -DCUBEFALL_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j "${JOBS:-8}" --target "${targets[@]/#/fuzz_}" >"$build/fuzz-build.log" 2>&1 ||
  { tail -30 "$build/fuzz-build.log"; exit 1; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  # Findings are this run's; the scratch corpus carries over from earlier runs.
  rm -rf "$build/findings/$t"
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  cp -n fuzz/corpus/$t/* "$build/corpus/$t/" 2>/dev/null || true
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  # The driver target plays one game across inputs: memory it holds from one input to the next
  # is no leak (the leak check at exit still runs), and the entropic schedule's bookkeeping of
  # its many features would cost more than the inputs.
  [ "$t" = driver ] && dict+=(-detect_leaks=0 -entropic=0)
  # One process per target; the corpus grows in the scratch copy only. The driver target writes
  # the session behind a finding beside it.
  CUBEFALL_FUZZ_SESSIONS="$build/findings/$t" "$build/fuzz_$t" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 -max_len=8192 -timeout=20 \
    -rss_limit_mb=4096 -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" >"$build/fuzz-$t.log" 2>&1 &
done
wait || true
total=0
printf '%-10s %14s %12s %8s\n' target executions per-second findings
for t in "${targets[@]}"; do
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$t.log" | tail -1)
  execs=${execs:-0}
  found=$(find "$build/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-10s %14d %12d %8d\n' "$t" "$execs" $((execs / seconds)) "$found"
  total=$((total + execs))
done
echo "total executions: $total in ${seconds} s per target on $(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs))"
