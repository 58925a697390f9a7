#!/usr/bin/env bash
# demo-report.exe under Wine, playing through the audio engine to a
# PulseAudio null sink that is killed 20 s into the song: the engine's calls
# fail, the stream's thread stops feeding and leaves the count where it
# stood, and the music position carries on on the steady clock, so the demo
# still ends by itself at the close cue, with status 0 (no crash at exit) and
# promptly after closing its window (tests/scripts/sound_lost_run.sh).
# A frozen server (SIGSTOP), which the Linux test also uses, is left out here:
# with it Wine 8 crashes its own process termination about one time in three,
# however the program ends (ExitProcess or TerminateProcess; in the core dumps
# one of the process's threads dies in Wine's system-call dispatcher while the
# process is torn down), so the test would judge Wine, not the demo. A
# real Windows has no frozen sound server; an unplugged device or a restarted
# audio service is the killed server's case.
# Usage: sound_lost.sh DEMO-REPORT.exe WORK_DIR WAIT_FRAMES WITH_XVFB
set -u
demo=$1 wait_frames=$3 with_xvfb=$4
. "$(dirname "$0")/lib.sh"
scripts=$(cd "$lib_dir/../scripts" && pwd)
begin_wine_test "$2"
# shellcheck source=../scripts/sound_lost_checks.sh
. "$scripts/sound_lost_checks.sh"

rm -f "$work/kill" "$work/kill.log"
"$with_xvfb" bash "$scripts/sound_lost_run.sh" kill "$fault_seconds" "$wait_frames" "$work/kill" wine "$demo"
played_through=$(grep '^sound output: ' "$work/kill.log" 2>/dev/null | tr -d '\r')
echo "${played_through:-no sound output reported}"
case "$played_through" in
    "sound output: WASAPI"*) ;;
    *) echo "FAIL: the demo did not play through the audio engine"; exit 1 ;;
esac
check_sound_lost_runs "$work" kill
