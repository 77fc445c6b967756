#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build-release}" tools/build.sh Release
exec "${BUILD_DIR:-build-release}/tep-tools-quenda" "$@"
