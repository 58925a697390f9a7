#!/usr/bin/env bash
# Builds the demo and every test in build/, and the Windows programs in
# dist/windows/, and runs the tests with ctest.
# Installs what is missing first. Without a DISPLAY the tests get their own
# Xvfb, stopped again at the end whatever the outcome (tools/with-xvfb.sh).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh $(cat tools/build-packages.txt tools/test-packages.txt tools/windows-test-packages.txt)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_TESTS=ON -DDEMO_WINDOWS_TESTS=ON
cmake --build build -j"$(nproc)"
# A second build with AddressSanitizer and UndefinedBehaviorSanitizer, used by
# the test reliability.sanitizers.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_TESTS=ON -DDEMO_SANITIZE=ON
cmake --build build-asan -j"$(nproc)" --target unit_tests demo demo-capture
# The Windows programs, tested under Wine (their dependencies are built once
# and kept in build-windows/).
tools/build-windows.sh

export MESA_SHADER_CACHE_DIR="$PWD/build/mesa-shader-cache"
mkdir -p "$MESA_SHADER_CACHE_DIR"

tools/with-xvfb.sh ctest --test-dir build --output-on-failure
