#!/usr/bin/env bash
# Builds the demo and its tests in build/ and runs them with ctest.
#
#   ./test.sh          every test: before landing a change (CI runs this);
#                      12 to 26 minutes by how busy the machine is, the
#                      first time about 50 on a quiet one, an hour on a
#                      busy one (the sanitizer build, the Windows and the
#                      static x86 and ARM Linux dependencies, Debian roots)
#   ./test.sh --quick  the unit, rendering, golden-frame and module tests
#                      only: about a minute, while working
#
# Installs what is missing first. The tests run in a session of their own,
# whatever this shell has: a private Xvfb (tools/with-xvfb.sh; DISPLAY is
# never used), OpenAL Soft's null output and no PulseAudio server but those
# the tests start themselves, and HOME and temporary files under
# build/test-session. Nothing they show, type or play reaches the desktop.
set -euo pipefail
cd "$(dirname "$0")"

quick=false
case "${1:-}" in
    "") ;;
    --quick) quick=true ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "test.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac

package_lists=(tools/build-packages.txt tools/test-packages.txt)
$quick || package_lists+=(tools/windows-packages.txt tools/windows-test-packages.txt)
# shellcheck disable=SC2046
tools/install-deps.sh $(cat "${package_lists[@]}")
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_TESTS=ON -DDEMO_WINDOWS_TESTS=ON
cmake --build build -j"$(nproc)"

session=$PWD/build/test-session
rm -rf "$session"
mkdir -p "$session/home" "$session/tmp" "$session/runtime" "$session/pulse-client"
chmod 700 "$session/runtime"
export HOME=$session/home TMPDIR=$session/tmp XDG_RUNTIME_DIR=$session/runtime
export XDG_CONFIG_HOME=$session/home/.config XDG_CACHE_HOME=$session/home/.cache XDG_DATA_HOME=$session/home/.local/share
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
export ALSOFT_CONF=$PWD/tests/fixtures/alsoft-null.conf
export PULSE_SERVER=unix:$session/no-sound-server
printf 'autospawn = no\n' >"$session/pulse-client/client.conf"
export PULSE_CLIENTCONFIG=$session/pulse-client/client.conf
export MESA_SHADER_CACHE_DIR=$PWD/build/mesa-shader-cache
mkdir -p "$MESA_SHADER_CACHE_DIR"

tiers=()
$quick && tiers=(-L '^(unit|render|golden|music)$')
tools/with-xvfb.sh ctest --test-dir build --output-on-failure -j"$(nproc)" "${tiers[@]}"
