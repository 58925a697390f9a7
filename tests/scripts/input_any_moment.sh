#!/usr/bin/env bash
# Escape at any moment ends the demo at once, and a storm of mouse events
# neither stops it nor slows it down.
# Usage: input_any_moment.sh DEMO_FRAME_REPORT   (the demo, reporting its frame count at the end)
set -u
demo=$1
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
failures=0 pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "# Escape at ten moments: during start-up, at the main scene's first frames, and at random"
moments="0.05 0.4 8.25"
for _ in $(seq 7); do
    moments="$moments $((RANDOM % 40)).$((RANDOM % 10))"
done
for moment in $moments; do
    "$demo" 2>/dev/null &
    pid=$!
    sleep "$moment"
    escape_and_wait 1
    [ "$status" = 0 ] || fail "Escape at $moment s: status $status, expected 0 within a second"
    echo "Escape at $moment s: status $status"
done

# Frames a second over one run of about 12 s, with the given storm running;
# sets rate.
frame_rate() {
    local log
    log=$(mktemp)
    "$demo" 2>"$log" &
    pid=$!
    sleep 2
    "$@"
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "the demo ended during the storm"
    escape_and_wait 1
    [ "$status" = 0 ] || fail "Escape after the storm: status $status"
    rate=$(awk '/^frames/ { printf "%.2f", $2 / $4 }' "$log")
    rm -f "$log"
}

quiet() { sleep 10; }
events=0
storm() {
    # Presses, moves and releases of all three buttons, in bursts of 30 about
    # twenty times a second, for 10 s: several thousand events in all.
    local end=$((SECONDS + 10)) burst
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

echo "# a storm of mouse events"
frame_rate quiet
calm=$rate
frame_rate storm
stormy=$rate
echo "frames a second: $calm quiet, $stormy during $events mouse events"
[ "$events" -ge 2000 ] || fail "only $events events were sent"
[ -n "$calm" ] && [ -n "$stormy" ] && [ "$(echo "$stormy >= 0.9 * $calm" | bc)" = 1 ] ||
    fail "frame rate fell from $calm to $stormy"

[ "$failures" -eq 0 ] && echo "all input checks passed"
exit "$failures"
