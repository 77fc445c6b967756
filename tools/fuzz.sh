#!/usr/bin/env bash
# Builds the fuzz target with clang and sanitizers in its own folder (default build-fuzz) and runs
# it for the given number of seconds (default 180). Further arguments go to libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build-fuzz}"
seconds="${1:-180}"
shift || true

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTEP_BUILD_FUZZERS=ON -DTEP_BUILD_TESTS=OFF -DTEP_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$(nproc)" --target tep_state_fuzzer

# New inputs go to the build folder's corpus; the seeds in fuzz/corpus stay as they are.
mkdir -p "$build_dir/corpus"
exec "$build_dir/fuzz/tep_state_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -dict=fuzz/state.dict -artifact_prefix="$build_dir/" "$@" "$build_dir/corpus" fuzz/corpus
