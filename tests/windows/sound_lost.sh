#!/usr/bin/env bash
# demo-report.exe under Wine, playing to a PulseAudio null sink that is killed,
# or frozen, 20 s into the song: waveOut stops taking buffers, the played count
# stops, and the music position carries on on the steady clock, so the demo
# still ends by itself at the close cue, with status 0 (no crash at exit) and
# promptly after closing its window. Each run has its own sink and X display
# (tests/scripts/sound_lost_run.sh); the two go side by side.
# Usage: sound_lost.sh DEMO-REPORT.exe WORK_DIR WAIT_FRAMES WITH_XVFB
set -u
demo=$1 wait_frames=$3 with_xvfb=$4
. "$(dirname "$0")/lib.sh"
scripts=$(cd "$lib_dir/../scripts" && pwd)
begin_wine_test "$2"
# shellcheck source=../scripts/sound_lost_checks.sh
. "$scripts/sound_lost_checks.sh"

for fault in kill stop; do
    rm -f "$work/$fault"
    "$with_xvfb" bash "$scripts/sound_lost_run.sh" "$fault" "$fault_seconds" "$wait_frames" "$work/$fault" \
        wine "$demo" &
done
wait
check_sound_lost_runs "$work"
