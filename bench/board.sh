#!/usr/bin/env bash
# The board's rules beside their plain 10 x 10 array anchors, measured in one run, each rules
# figure printed as a ratio to its anchor (the goal: within 3 x).
#   bench/board.sh [BUILD_DIR]    (configured with -DCUBEFALL_BENCH=ON -DCMAKE_BUILD_TYPE=Release;
#                                  default build-bench/)
# REPS=N repetitions of every benchmark (default 15), run in random interleaved order so that a
# noisy stretch of a shared machine hits rules and anchors alike; figures are medians of CPU
# time. The scene's own board benchmarks (BM_GroupSearch ...) run too when SCENE=1.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
reps=${REPS:-15}
prog="$build/cubefall_bench"
[[ -x $prog ]] || { echo "board.sh: no $prog (configure with -DCUBEFALL_BENCH=ON and build cubefall_bench)" >&2; exit 1; }

filter='^BM_(Rules[A-Za-z]*|[A-Za-z]*Array)$'
[[ -n ${SCENE:-} ]] && filter='^BM_(Rules[A-Za-z]*|[A-Za-z]*Array|GroupSearch|Census|CensusAllRed|MoveTest|ClearGravityClose|Generation)$'
out=$(mktemp)
log=$(mktemp)
trap 'rm -f "$out" "$log"' EXIT
"$prog" --benchmark_filter="$filter" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=json >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }

python3 - "$out" <<'EOF'
import json, os, platform, sys

data = json.load(open(sys.argv[1]))
median = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") == "median":
        unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        median[b["run_name"]] = b["cpu_time"] * unit  # microseconds

# (what one iteration is, the rules benchmark, its anchor, the scene's benchmark)
pairs = [
    ("group search: the 30-block red group", "BM_RulesGroupSearch", "BM_GroupSearchArray", "BM_GroupSearch"),
    ("census and hint: bench board", "BM_RulesCensus", "BM_CensusArray", "BM_Census"),
    ("census and hint: all-red board", "BM_RulesCensusAllRed", "BM_CensusAllRedArray", "BM_CensusAllRed"),
    ("move test: the only pair found last", "BM_RulesMoveTest", "BM_MoveTestArray", "BM_MoveTest"),
    ("clear: group, falls, closing, move test", "BM_RulesClearGravityClose", "BM_ClearGravityCloseArray", "BM_ClearGravityClose"),
    ("generation and its census", "BM_RulesGeneration", "BM_GenerationArray", "BM_Generation"),
]
ctx = data["context"]
cpu = ""
try:
    cpu = next(l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name"))
except (OSError, StopIteration):
    pass
print(f"{ctx['date']}  {platform.node()}: {ctx['num_cpus']} CPUs {cpu}, load {' '.join('%.1f' % x for x in ctx.get('load_avg', []))}")
print(f"medians of {os.environ.get('REPS', '15')} repetitions, CPU time, interleaved; goal: rules within 3 x the anchor\n")
print(f"{'':42} {'rules':>10} {'anchor':>10} {'ratio':>7}  {'scene':>10}")
missed = 0
for what, r, a, s in pairs:
    if r not in median or a not in median:
        print(f"{what:42} missing from the run")
        missed += 1
        continue
    ratio = median[r] / median[a]
    missed += ratio > 3
    scene = f"{median[s]:9.2f}µs" if s in median else ""
    print(f"{what:42} {median[r]:8.3f}µs {median[a]:8.3f}µs {ratio:6.2f}x  {scene:>10}{'   over 3 x' if ratio > 3 else ''}")
print(f"\n{'all within 3 x' if not missed else f'{missed} over 3 x'}")
EOF
