#!/usr/bin/env bash
# Runs the Windows probes under Wine on a private Xvfb and prints what they
# find; every output lands in build-windows/probe-results/.
#   1. Wine's start time in a new prefix and in the same prefix later.
#   2. sfml_probe: static SFML, fullscreen window, vertex shader, render
#      texture saved as PNG, compared pixel by pixel with the same program
#      built for Linux.
#   3. audio_probe without any sound server: no device must be found.
#   4. audio_probe on a private PulseAudio null sink: the waveOut output's
#      reported position against the wall clock and against what the sink
#      really played, at the song's start and at its end. One run first with
#      the sink as it starts (two-second blocks), the others after it has
#      been made to run in 20 ms blocks like a sound card.
# Measures, asserts nothing about timing. Exit status 1 when a probe fails
# or the two pictures differ.
set -euo pipefail
cd "$(dirname "$0")/../.."
readonly project=$PWD
readonly out=$project/build-windows
readonly results=$out/probe-results
readonly probes=$out/probes
readonly linux_probes=$out/probes-linux
readonly module=$project/assets/module.xm
# Seconds of each play run, and where the end run starts in the song (it is
# about 107 s long).
readonly play_seconds=5
readonly end_skip_seconds=103
readonly end_play_seconds=6

# shellcheck source=lib.sh
. tests/windows/lib.sh

tools/install-deps.sh $(cat tools/windows-test-packages.txt)
tools/build-windows.sh --deps-only
cmake -S tests/windows -B "$probes" -DCMAKE_TOOLCHAIN_FILE="$project/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$probes" -j"$(nproc)" >/dev/null
cmake -S tests/windows -B "$linux_probes" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_probes" -j"$(nproc)" >/dev/null

rm -rf "$results"
mkdir -p "$results"
wine_environment "$out"
trap stop_services EXIT
start_xvfb "$results"
no_sound_server "$results"
failures=()

section() { printf '\n== %s\n' "$*"; }

# Wall seconds a command takes, its status ignored.
seconds_of() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    awk -v start="$start" -v end="$EPOCHREALTIME" 'BEGIN { printf "%.2f\n", end - start }'
}

section "Wine start-up (audio_probe without arguments, which only prints its usage)"
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
echo "new prefix:                       $(seconds_of wine "$probes/audio_probe.exe") s"
echo "same prefix, wineserver running:  $(seconds_of wine "$probes/audio_probe.exe") s"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
echo "same prefix, wineserver stopped:  $(seconds_of wine "$probes/audio_probe.exe") s"

section "Imported DLLs"
for program in "$probes"/sfml_probe.exe "$probes"/audio_probe.exe; do
    echo "$(basename "$program"): $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done

section "sfml_probe under Wine"
if ! wine "$probes/sfml_probe.exe" "$(winepath -w "$results/sfml-wine.png")" 3 2>"$results/sfml-wine.err" \
        | tee "$results/sfml-wine.txt"; then
    failures+=("sfml_probe under Wine")
fi
section "sfml_probe on Linux"
if ! "$linux_probes/sfml_probe" "$results/sfml-linux.png" 3 2>"$results/sfml-linux.err" | tee "$results/sfml-linux.txt"; then
    failures+=("sfml_probe on Linux")
fi
differing=$(compare -metric AE "$results/sfml-wine.png" "$results/sfml-linux.png" "$results/sfml-difference.png" 2>&1 || true)
echo "pixels differing between the two pictures: $differing"
[ "$differing" = 0 ] || failures+=("the Wine and Linux pictures differ")

section "audio_probe with no sound server"
if ! wine "$probes/audio_probe.exe" "$module" --no-device 2>"$results/no-device.err" | tee "$results/no-device.txt"; then
    failures+=("audio_probe --no-device")
fi

start_null_sink "$results"

section "audio_probe on the null sink alone, still in 2 s blocks (${play_seconds} s)"
if ! wine "$probes/audio_probe.exe" "$module" --play "$play_seconds" --trace "$results/alone.trace" \
        2>"$results/alone.err" | tee "$results/alone.txt"; then
    failures+=("audio_probe on the null sink alone")
fi

pace_null_sink

# Runs audio_probe with the sink's monitor recorded and compares the two.
play_recorded() {
    local name=$1
    shift
    start_sink_recorder "$results" "$results/$name.sink"
    local status=0
    wine "$probes/audio_probe.exe" "$module" "$@" --trace "$results/$name.trace" \
        2>"$results/$name.err" | tee "$results/$name.txt" || status=1
    # The last buffers reach the sink after the probe has stopped reading.
    sleep 0.5
    stop_sink_recorder
    python3 tests/windows/sink_recorder.py compare "$results/$name.sink" "$results/$name.txt" "$results/$name.trace" \
        | tee -a "$results/$name.txt" || status=1
    return "$status"
}

section "audio_probe on the null sink in 20 ms blocks, recorded (${play_seconds} s)"
play_recorded start --play "$play_seconds" || failures+=("audio_probe on the recorded null sink")

section "audio_probe at the song's end, recorded (from ${end_skip_seconds} s, ${end_play_seconds} s)"
play_recorded end --play "$end_play_seconds" --skip "$end_skip_seconds" || failures+=("audio_probe at the song's end")

stop_services
if [ ${#failures[@]} -gt 0 ]; then
    printf '\nprobe.sh: failed: %s\n' "${failures[@]}" >&2
    exit 1
fi
printf '\nprobe.sh: every probe ran; results in %s\n' "$results"
