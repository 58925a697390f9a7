#!/usr/bin/env bash
# One run of the live demo, for input_any_moment.sh, which starts each run on
# an X display of its own. Writes one line to RESULT: the demo's exit status,
# then what it reported (its frame count, seconds and last music position).
#
#   live_run.sh escape DEMO_FRAME_REPORT SECONDS start|music RESULT WAIT_FRAMES
#       holds Escape SECONDS after the program started (start-up) or after its
#       first frames (the scenes: the music starts right before them)
#   live_run.sh pointer DEMO_FRAME_REPORT quiet|storm RESULT WAIT_FRAMES
#       lets the demo run for storm_seconds, undisturbed or under a storm of
#       mouse events, then holds Escape; adds the number of events sent
set -u
mode=$1 demo=$2 how=$3
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null' EXIT
readonly settle_seconds=2
readonly storm_seconds=10

# Presses, moves and releases of all three buttons, in bursts of 30 about
# twenty times a second, for storm_seconds: several thousand events in all.
storm() {
    local end=$((SECONDS + storm_seconds)) burst button
    while [ "$SECONDS" -lt "$end" ]; do
        burst=()
        for button in 1 2 3 1 3 2; do
            burst+=(mousemove $((600 + RANDOM % 200)) $((400 + RANDOM % 200)) mousedown "$button")
            burst+=(mousemove $((600 + RANDOM % 200)) $((400 + RANDOM % 200)))
            burst+=(mousemove $((600 + RANDOM % 200)) $((400 + RANDOM % 200)) mouseup "$button")
        done
        xdotool "${burst[@]}"
        events=$((events + 30))
        sleep 0.04
    done
}

log=$(mktemp)
events=0
case "$mode" in
    escape)
        result=$5 wait_frames=$6
        if [ "$4" = start ]; then
            "$demo" 2>"$log" &
            pid=$!
        else
            start_demo sh -c 'exec "$0" 2>"$1"' "$demo" "$log"
            [ -n "$window" ] || { echo "no-window" >"$result"; exit 0; }
            frames_shown 2 >/dev/null
        fi
        sleep "$how"
        ;;
    pointer)
        result=$4 wait_frames=$5
        start_demo sh -c 'exec "$0" 2>"$1"' "$demo" "$log"
        [ -n "$window" ] || { echo "no-window" >"$result"; exit 0; }
        sleep "$settle_seconds"
        if [ "$how" = storm ]; then storm; else sleep "$storm_seconds"; fi
        kill -0 "$pid" 2>/dev/null || { echo "ended-early" >"$result"; exit 0; }
        ;;
esac
escape_and_wait
echo "$status $(grep '^frames ' "$log" | tr -d '\r') events $events" >"$result"
rm -f "$log"
