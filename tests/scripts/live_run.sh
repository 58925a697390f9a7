#!/usr/bin/env bash
# One run of the live demo, for input_any_moment.sh, which starts each run on
# an X display of its own. Writes one line to RESULT: the demo's exit status,
# then what it reported (its frame count, seconds and last music position).
#
#   live_run.sh escape DEMO_FRAME_REPORT SECONDS start|music RESULT WAIT_FRAMES
#       holds Escape SECONDS after the program started (start-up) or after its
#       first frames (the scenes: the music starts right before them)
#   live_run.sh pointer DEMO_FRAME_REPORT quiet|storm RESULT WAIT_FRAMES COUNT_POINTER
#       lets the demo run for storm_seconds, undisturbed or under a storm of
#       mouse events, then holds Escape; adds the number of events sent and
#       the presses, releases and motions that arrived (tests/tools/count_pointer)
set -u
mode=$1 demo=$2 how=$3
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null' EXIT
readonly settle_seconds=2
readonly storm_seconds=10
# Seconds the count may last at most: the storm, Escape and a busy machine.
readonly count_seconds=120
readonly listen_wait_steps=100   # tenths of a second for the count to begin

readonly storm_x=700 storm_y=500
readonly least_step=10 step_range=50
# Adds to burst a relative move of least_step to least_step + step_range
# pixels either way on each axis (a step of 0 would move nothing).
move() {
    burst+=(mousemove_relative -- $(((RANDOM % 2 * 2 - 1) * (least_step + RANDOM % (step_range + 1))))
            $(((RANDOM % 2 * 2 - 1) * (least_step + RANDOM % (step_range + 1)))))
}

# Presses, moves and releases of all three buttons, in bursts of 30 about
# twenty times a second, for storm_seconds: several thousand events in all.
# The moves are a mouse's, relative steps that the X server takes in as input
# (an absolute move warps the pointer, which no one can count); each burst
# starts from the same place, so the pointer stays near the middle.
storm() {
    local end=$((SECONDS + storm_seconds)) burst button
    while [ "$SECONDS" -lt "$end" ]; do
        burst=(mousemove "$storm_x" "$storm_y")
        for button in 1 2 3 1 3 2; do
            move
            burst+=(mousedown "$button")
            move
            move
            burst+=(mouseup "$button")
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
        result=$4 wait_frames=$5 count_pointer=$6
        start_demo sh -c 'exec "$0" 2>"$1"' "$demo" "$log"
        [ -n "$window" ] || { echo "no-window" >"$result"; exit 0; }
        # Counts until the demo's window is gone, so every event of the storm.
        counts=$(mktemp)
        "$count_pointer" "$window" "$count_seconds" >"$counts" &
        counter=$!
        for _ in $(seq "$listen_wait_steps"); do
            grep -qx listening "$counts" && break
            sleep 0.1
        done
        sleep "$settle_seconds"
        if [ "$how" = storm ]; then storm; else sleep "$storm_seconds"; fi
        kill -0 "$pid" 2>/dev/null || { echo "ended-early" >"$result"; exit 0; }
        ;;
esac
escape_and_wait
input=
if [ "$mode" = pointer ]; then
    wait "$counter"
    input=" sent $events $(grep '^presses ' "$counts")"
    rm -f "$counts"
fi
echo "$status $(grep '^frames ' "$log" | tr -d '\r')$input" >"$result"
rm -f "$log"
