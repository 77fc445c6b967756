#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and its tests and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
tools/build.sh RelWithDebInfo

# Window tests need a display: one virtual display for the whole run (the tests that move its
# pointer or need its keyboard focus start one of their own, see tests/CMakeLists.txt). The server
# must not reset when its last client leaves: a test connecting during the reset loses its
# connection (SIGPIPE).
cd "${BUILD_DIR:-build}"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure --parallel "$(nproc)" "$@"
