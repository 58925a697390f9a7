#!/usr/bin/env bash
# One run for the tests of a sound server lost mid-song (sound_lost.sh here
# and in tests/windows/), on the X display in DISPLAY, which is the run's own.
# Starts a private PulseAudio null sink, plays PROGRAM (the demo reporting its
# frame count, loop time and last music position at its end) into it, and
# kills or freezes the server FAULT_SECONDS after the first frames; then
# writes one line to RESULT:
#   STATUS SECONDS_FROM_WINDOW_CLOSED_TO_EXIT REPORT
# and the program's standard error to RESULT.log.
# STATUS is the exit status, or "no-window", "not-playing", "still-open".
# Usage: sound_lost_run.sh kill|stop FAULT_SECONDS WAIT_FRAMES RESULT PROGRAM [ARGUMENTS...]
set -u
fault=$1 fault_seconds=$2 wait_frames=$3 result=$4
shift 4
here=$(dirname "$0")
# shellcheck source=lib.sh
. "$here/lib.sh"
# shellcheck source=pulse.sh
. "$here/pulse.sh"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; stop_null_sinks; rm -rf "$work"' EXIT
# The close cue comes 107 s into the music; a demo whose clock stopped with
# the sound never closes its window.
readonly close_wait_seconds=140

start_null_sink "$work/pulse" || { echo "no-sink" >"$result"; exit 0; }
server_pid=$sink_pid
export PULSE_SERVER=$sink_server
pace_null_sink "$sink_server" 2>/dev/null || { echo "no-sink" >"$result"; exit 0; }
start_demo sh -c 'exec "$@" 2>"$0"' "$work/report.log" "$@"
[ -n "$window" ] || { echo "no-window" >"$result"; exit 0; }
# The music starts right before the first frame.
frames_shown 2 >/dev/null
sleep "$fault_seconds"
# The demo is heard through the server until then, or this tests nothing.
[ -n "$(pactl list short sink-inputs 2>/dev/null)" ] || { echo "not-playing" >"$result"; exit 0; }
if [ "$fault" = kill ]; then
    kill -KILL "$server_pid"
    wait "$server_pid" 2>/dev/null
else
    kill -STOP "$server_pid"
fi

for _ in $(seq $((close_wait_seconds * 10))); do
    xdotool search --name "^${demo_title//\*/\\*}\$" >/dev/null 2>&1 || break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if xdotool search --name "^${demo_title//\*/\\*}\$" >/dev/null 2>&1; then
    echo "still-open" >"$result"
    exit 0
fi
closed=$(date +%s.%N)
wait_exit "$escape_wait_seconds"
echo "$status $(echo "$(date +%s.%N) - $closed" | bc) $(grep '^frames ' "$work/report.log" | tr -d '\r')" >"$result"
cp "$work/report.log" "$result.log"
