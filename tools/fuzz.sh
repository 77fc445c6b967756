#!/usr/bin/env bash
# Builds the fuzz targets with clang and sanitizers in their own folder (default build-fuzz) and
# runs each for the given number of seconds (default 180): first the patch text road alone (fast),
# then whole patch files loaded through the file manager. Further arguments go to libFuzzer.
# FUZZ_TARGETS chooses the targets ("patch_text state" by default), JOBS the build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build-fuzz}"
seconds="${1:-180}"
shift || true
targets="${FUZZ_TARGETS:-patch_text state}"

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTEP_BUILD_FUZZERS=ON -DTEP_BUILD_TESTS=OFF -DTEP_BUILD_BENCHMARKS=OFF
for target in $targets; do
    cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}" --target "tep_${target}_fuzzer"
done

# New inputs go to each target's corpus in the build folder; the seeds in fuzz/corpus stay as they are.
for target in $targets; do
    mkdir -p "$build_dir/corpus-$target"
    echo "=== tep_${target}_fuzzer, ${seconds} s"
    "$build_dir/fuzz/tep_${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -dict=fuzz/state.dict -artifact_prefix="$build_dir/$target-" "$@" "$build_dir/corpus-$target" fuzz/corpus
done
