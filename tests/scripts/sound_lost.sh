#!/usr/bin/env bash
# The sound server goes away in the middle of the song, killed or frozen: the
# demo plays on, on the steady clock once its output stops counting, and still
# ends by itself at the close cue with status 0, promptly after closing its
# window. Each run has a private PulseAudio null sink and an X display of its
# own; the two go side by side (sound_lost_run.sh).
# Usage: sound_lost.sh DEMO_FRAME_REPORT PULSE_ALSOFT_CONF WAIT_FRAMES WITH_XVFB
set -u
demo=$1 alsoft_conf=$2 wait_frames=$3 with_xvfb=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'autospawn = no\n' >"$work/client.conf"
export PULSE_CLIENTCONFIG=$work/client.conf ALSOFT_CONF=$alsoft_conf
# shellcheck source=sound_lost_checks.sh
. "$here/sound_lost_checks.sh"

for fault in kill stop; do
    "$with_xvfb" bash "$here/sound_lost_run.sh" "$fault" "$fault_seconds" "$wait_frames" "$work/$fault" "$demo" &
done
wait
check_sound_lost_runs "$work" kill stop
