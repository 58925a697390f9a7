#!/usr/bin/env bash
# Builds the demo in build-release/ (the tests build in build/, so neither
# undoes the other's work) and starts it. Installs what is missing first.
# Without a display it renders the whole demo to capture/demo.mp4 instead.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh $(cat tools/build-packages.txt)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DDEMO_TESTS=OFF
cmake --build build-release -j"$(nproc)" --target demo demo-capture

if [ -n "${DISPLAY:-}" ] && xset q >/dev/null 2>&1; then
    exec build-release/demo
fi

echo "run.sh: no display to show the demo on; rendering it to capture/demo.mp4 instead."
tools/install-deps.sh xvfb xauth ffmpeg
mkdir -p capture
xvfb-run -a -s "-noreset -screen 0 1920x1080x24" build-release/demo-capture --video capture/demo.mp4
echo "run.sh: the whole demo, with its sound, is in $PWD/capture/demo.mp4"
