#!/usr/bin/env bash
# Marking benchmark. Generates a folder of 10,000 programs (scripts/generate-programs.awk) and a
# three-case task, then measures side by side, with hyperfine after warm-up runs:
#   - merely reading the files: cat of all of them (found by find, handed over by xargs);
#   - kestrix-check test TASK FOLDER on one job, and with the default jobs (one per processor).
# Prints the means, the ratio of one job to reading (target: marking at most 2 x reading) and
# programs per second. Then the memory at a school's scale: the peak resident set size of
# marking 100,000 generated programs for the text and the CSV report, to standard output and to
# a file, with the default jobs and on one (target: at most 50 MB each, the reports being
# written as the results come rather than held).
#
#   scripts/bench-check.sh [hyperfine runs] [programs]
# KESTRIX_BENCH_BUILD names another build folder than build/bench; KESTRIX_BENCH_SCHOOL the
# number of programs of the memory part (100000).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/setup.sh
source scripts/setup.sh
ensure_packages "${build_packages[@]}" hyperfine time

runs=${1:-20}
count=${2:-10000}
school=${KESTRIX_BENCH_SCHOOL:-100000}
build=${KESTRIX_BENCH_BUILD:-build/bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== building (Release) in $build"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BENCH=ON &&
    cmake --build "$build" --target kestrix-check
} >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    exit 1
fi
checker=$(realpath "$build")/cli/kestrix-check

echo "== generating $count programs"
awk -v DIR="$work/programs" -v COUNT="$count" -f scripts/generate-programs.awk
cat >"$work/task.toml" <<'TASK'
title = "Add two numbers"

[[case]]
name = "3 + 4"
set = { m6 = 3, m7 = 4 }
expect = { m5 = 7, end = "stop" }

[[case]]
name = "20 + 22"
set = { m6 = 20, m7 = 22 }
expect = { m5 = 42, end = "stop" }
max_instructions = 4

[[case]]
name = "200 + 100 stops at 255"
set = { m6 = 200, m7 = 100 }
expect = { m5 = 255, end = "stop", changed = [5] }
TASK

# The marking ends with exit 1 (some programs fail), which is what a class gives.
"$checker" test "$work/task.toml" "$work/programs" >"$work/report.txt" || [ $? -eq 1 ]
echo "report: $(tail -n 1 "$work/report.txt") ($(nproc) processors, default jobs)"

read_files="find '$work/programs' -type f -name '*.KXP' -print0 | xargs -0 cat >/dev/null"
mark="'$checker' test '$work/task.toml' '$work/programs' >/dev/null || [ \$? -eq 1 ]"
mark_one="'$checker' test --jobs 1 '$work/task.toml' '$work/programs' >/dev/null || [ \$? -eq 1 ]"
hyperfine --warmup 3 --runs "$runs" --export-json "$work/times.json" \
    --command-name "cat of all files" "$read_files" \
    --command-name "kestrix-check test --jobs 1" "$mark_one" \
    --command-name "kestrix-check test" "$mark"

awk -v count="$count" '
    /"command":/ { name = $0; sub(/.*"command": "/, "", name); sub(/",?$/, "", name) }
    /"mean":/ { mean = $2; sub(/,$/, "", mean); means[name] = mean }
    END {
        read = means["cat of all files"]; one = means["kestrix-check test --jobs 1"]
        mark = means["kestrix-check test"]
        printf "reading: %.1f ms, marking on one job: %.1f ms, ratio %.2f (target: at most 2)\n",
            read * 1000, one * 1000, one / read
        printf "marking with the default jobs: %.1f ms, ratio %.2f\n", mark * 1000, mark / read
        printf "programs per second: %.0f on one job, %.0f with the default jobs\n",
            count / one, count / mark
    }' "$work/times.json"

echo "== generating $school programs"
awk -v DIR="$work/school" -v COUNT="$school" -f scripts/generate-programs.awk
# GNU time's %M: the peak resident set size in KiB.
peak() {
    local report=$1 jobs=$2 output=$3 kib
    local args=(test "$work/task.toml" "$work/school" --report "$report")
    [ "$jobs" = default ] || args+=(--jobs "$jobs")
    if [ "$output" = file ]; then
        args+=(--output "$work/school-report")
    fi
    /usr/bin/time -f %M -o "$work/peak" "$checker" "${args[@]}" >"$work/school-out" ||
        [ $? -eq 1 ]
    kib=$(tail -n 1 "$work/peak")
    awk -v r="$report" -v j="$jobs" -v o="$output" -v k="$kib" 'BEGIN {
        mb = k * 1024 / 1e6
        printf "peak memory, %s report, %s, to %s: %.1f MB (target: at most 50)%s\n",
            r, (j == 1 ? "one job" : "the default jobs"), (o == "file" ? "a file" : "standard output"),
            mb, (mb > 50 ? ", over" : "")
    }'
}
for report in text csv; do
    for jobs in default 1; do
        for output in stdout file; do
            peak "$report" "$jobs" "$output"
        done
    done
done
