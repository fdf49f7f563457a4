#!/usr/bin/env bash
# The app as a user measures it: builds the release tovan and bench/Marbletab/App/outside_bench,
# then runs the benchmark in a private desktop session (Xvfb, openbox, session bus, accessibility
# bus). Every story runs at both sizes with the accessibility bus on (bus:1, as users run the app
# once they turned it on at the welcome window) and off (bus:0). Histories are made once and kept
# in $TOVAN_BENCH_CORPUS (default: build/rel/bench-corpus).
#   bench/measure-from-outside.sh                                  every row
#   bench/measure-from-outside.sh --benchmark_filter=items:1000/   one size, bus on and off
#   bench/measure-from-outside.sh --benchmark_filter=bus:1         the bus on only
# With TOVAN_BENCH_LOGS set to a folder, each launch's log (with the app's timing lines), each
# typed key's repaints and the store after a week are kept there.
# Prints the machine's load average before and after; the benchmark reports it with each run too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TOVAN_BENCH_BUILD:-$root/build/rel}"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target tovan outside_bench
export TOVAN_BENCH_CORPUS="${TOVAN_BENCH_CORPUS:-$build/bench-corpus}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$root/tests/support/run-test.sh" --x11 "$build/bench/Marbletab/App/outside_bench" --benchmark_counters_tabular=true "$@"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
