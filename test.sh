#!/usr/bin/env bash
# Builds the demo and every test in build/ and runs the tests with ctest.
# Installs what is missing first. Without a DISPLAY it runs its own Xvfb and
# stops it again at the end, whatever the outcome.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh $(cat tools/build-packages.txt tools/test-packages.txt)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_TESTS=ON
cmake --build build -j"$(nproc)"
# A second build with AddressSanitizer and UndefinedBehaviorSanitizer, used by
# the test reliability.sanitizers.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_TESTS=ON -DDEMO_SANITIZE=ON
cmake --build build-asan -j"$(nproc)" --target unit_tests demo demo-capture

export MESA_SHADER_CACHE_DIR="$PWD/build/mesa-shader-cache"
mkdir -p "$MESA_SHADER_CACHE_DIR"

xvfb_pid=
stop_xvfb() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; return 0; }
trap stop_xvfb EXIT
if [ -z "${DISPLAY:-}" ]; then
    for number in $(seq 90 200); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
        Xvfb ":$number" -noreset -screen 0 1920x1080x24 -nolisten tcp >build/xvfb.log 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            xdpyinfo -display ":$number" >/dev/null 2>&1 && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if xdpyinfo -display ":$number" >/dev/null 2>&1; then
            export DISPLAY=":$number"
            break
        fi
        stop_xvfb
        xvfb_pid=
    done
    [ -n "${DISPLAY:-}" ] || { echo "test.sh: could not start Xvfb" >&2; exit 1; }
fi

ctest --test-dir build --output-on-failure
