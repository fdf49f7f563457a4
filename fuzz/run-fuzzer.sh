#!/usr/bin/env bash
# Runs one libFuzzer executable for a fixed time on a scratch copy of its seed corpus, so the
# checked-in seeds never change. Usage: run-fuzzer.sh EXE CORPUS WORKDIR SECONDS
# FUZZ_SECONDS in the environment overrides SECONDS.
set -euo pipefail
exe=$1 corpus=$2 workdir=$3 seconds=${FUZZ_SECONDS:-$4}

rm -rf "$workdir"
mkdir -p "$workdir/corpus"
cp -R "$corpus"/. "$workdir/corpus/"
cd "$workdir"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
exec "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus
