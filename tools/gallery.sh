#!/usr/bin/env bash
# Builds the gallery of the controls kit and renders one PNG per entry into $BUILD_DIR/gallery
# (default build/gallery). Entry names as arguments render only those; --list lists them.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

build_dir="${BUILD_DIR:-build}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" --target tep_gallery --parallel "$(nproc)"

# Components paint without a window, but the framework wants a display: give it a virtual one.
xvfb-run -a -s "-screen 0 1920x1080x24" "$build_dir/tep_gallery" --out "$build_dir/gallery" "$@"
