#!/usr/bin/env bash
# Builds the demo in build/ and starts it. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh $(cat tools/build-packages.txt)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DDEMO_TESTS=OFF
cmake --build build -j"$(nproc)" --target demo
exec build/demo
