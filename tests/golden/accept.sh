#!/usr/bin/env bash
# Rewrites tests/golden/frames.sha256 from the picture the code draws now.
# Run it only after a change of the picture that you meant: it lists which
# frames changed; look at them (build/tests/golden/last-good/) and say in the
# commit why the picture changed.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)" --target golden_frames
GOLDEN_ACCEPT=1 tools/with-xvfb.sh build/tests/golden_frames --gtest_brief=1
git --no-pager diff --stat -- tests/golden/frames.sha256
