#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer ("thread", in build-tsan) or AddressSanitizer with
# UndefinedBehaviorSanitizer ("address", in build-asan) and runs them under a virtual display.
# Further arguments go to ctest, e.g. `tools/sanitize.sh thread -R 'MidiControls|Modulat'`.
# Slow (the JUCE modules are compiled with the sanitizer too): not part of CI, but run it for
# every change that touches threads. JOBS sets the build and test parallelism (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-}"
case "$kind" in
    thread) build_dir="${BUILD_DIR:-build-tsan}" ;;
    address) build_dir="${BUILD_DIR:-build-asan}" ;;
    *)
        echo "usage: $0 thread|address [ctest arguments]" >&2
        exit 2
        ;;
esac
shift

jobs="${JOBS:-3}"

# Clang by default (its sanitizers are the ones the reports below were read with); CC and CXX override.
CC="${CC:-clang}" CXX="${CXX:-clang++}" cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEP_SANITIZER="$kind" \
    -DTEP_BUILD_BENCHMARKS=OFF -DTEP_BUILD_FUZZERS=OFF -DTEP_TEST_TIMEOUT=3600
cmake --build "$build_dir" --parallel "$jobs" --target tep_tests tep_gallery

# Every report fails the test that caused it; the reports name the source lines.
suppressions="$PWD/tools/sanitize-suppressions/$kind.txt"
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4 suppressions=$suppressions ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=1 strict_string_checks=1 detect_stack_use_after_return=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$suppressions ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 suppressions=$PWD/tools/sanitize-suppressions/undefined.txt ${UBSAN_OPTIONS:-}"

cd "$build_dir"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure --parallel "$jobs" "$@"
