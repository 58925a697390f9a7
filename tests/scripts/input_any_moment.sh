#!/usr/bin/env bash
# Escape at any moment ends the demo at once, with status 0: during start-up,
# in the opening, the main scene, the scroller and the finale. And a storm of
# mouse events neither stops the demo nor slows it down. Every run has an X
# display of its own (so one run's Escape reaches no other), and all of them
# run side by side: the storm's frame rate is measured against an undisturbed
# demo running at the same time, under the same load.
# Usage: input_any_moment.sh DEMO_FRAME_REPORT WITH_XVFB WAIT_FRAMES COUNT_POINTER
set -u
demo=$1 with_xvfb=$2 wait_frames=$3 count_pointer=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The moments: seconds, counted from the program's start or from its first
# frames (when the music starts), what the demo shows then, and the orders its
# last position must lie in (order 2 starts at 7.9 s, 3 at 11.9 s, 25 at
# 99.2 s, 26 at 103.1 s, and the close cue comes at 106.9 s).
moments=(
    "0.05 start start-up -"
    "0.4 start start-up -"
    "4 music opening 0-1"
    "10 music main-scene 2-2"
    "40 music scroller 3-24"
    "101 music finale 25-25"
    "105.5 music finale's-last-order 26-26"
)
# A storm that slows the frame loop by a third or more (an event that costs
# milliseconds, a drag that blocks) fails; the two runs share the machine's
# load, so a busy machine slows both alike.
readonly least_storm_share=0.7
# The storm is real: 100 events a second at least (about 300 on a quiet
# machine; every burst is a process of its own, which a busy machine slows),
# counted as the X server took them in, not as they were sent (a failing
# xdotool delivers none): a fifth of them presses, a fifth releases and three
# fifths moves.
readonly least_events=1000
readonly least_presses=$((least_events / 5)) least_releases=$((least_events / 5)) least_motions=$((least_events * 3 / 5))

index=0
for moment in "${moments[@]}"; do
    # shellcheck disable=SC2086
    set -- $moment
    "$with_xvfb" bash "$here/live_run.sh" escape "$demo" "$1" "$2" "$work/escape-$index" "$wait_frames" &
    index=$((index + 1))
done
"$with_xvfb" bash "$here/live_run.sh" pointer "$demo" quiet "$work/quiet" "$wait_frames" "$count_pointer" &
"$with_xvfb" bash "$here/live_run.sh" pointer "$demo" storm "$work/storm" "$wait_frames" "$count_pointer" &
wait

echo "# Escape at fixed moments"
index=0
for moment in "${moments[@]}"; do
    # shellcheck disable=SC2086
    set -- $moment
    read -r status report <"$work/escape-$index" 2>/dev/null || status=missing
    index=$((index + 1))
    echo "Escape at $1 s after the $2 ($3): status $status; $report"
    [ "$status" = 0 ] || { fail "Escape at $1 s ($3): status $status, expected 0"; continue; }
    [ "$4" = - ] && continue
    order=$(echo "$report" | sed -n 's/.*last position \([0-9]*\)\/.*/\1/p')
    if [ -z "$order" ] || [ "$order" -lt "${4%-*}" ] || [ "$order" -gt "${4#*-}" ]; then
        fail "Escape at $1 s was meant for the $3 (orders $4), but the demo ended at order ${order:-?}"
    fi
done

echo "# a storm of mouse events"
rate() { awk '{ for (i = 1; i < NF; ++i) if ($i == "frames") { printf "%.2f", $(i + 1) / $(i + 3); exit } }' "$1"; }
read -r quiet_status _ <"$work/quiet" 2>/dev/null || quiet_status=missing
read -r storm_status _ <"$work/storm" 2>/dev/null || storm_status=missing
[ "$quiet_status" = 0 ] || fail "undisturbed run: $quiet_status"
[ "$storm_status" = 0 ] || fail "run under the storm: $storm_status (the demo must outlive the storm and end on Escape)"
calm=$(rate "$work/quiet")
stormy=$(rate "$work/storm")
# The number after WORD in the storm's result ("... sent S presses P releases
# R motions M"), 0 when there is none.
count() {
    awk -v word="$1" '
        { for (i = 1; i < NF; ++i) if ($i == word && $(i + 1) ~ /^[0-9]+$/) { found = $(i + 1); exit } }
        END { print found + 0 }' "$work/storm"
}
sent=$(count sent) presses=$(count presses) releases=$(count releases) motions=$(count motions)
echo "frames a second: $calm undisturbed, $stormy during the storm;" \
    "mouse events sent $sent; arrived $presses presses, $releases releases, $motions motions"
for kind in presses releases motions; do
    least=least_$kind
    [ "${!kind}" -ge "${!least}" ] || fail "only ${!kind} $kind arrived (at least ${!least}), of $sent mouse events sent"
done
[ -n "$calm" ] && [ -n "$stormy" ] && [ "$(echo "$stormy >= $least_storm_share * $calm" | bc)" = 1 ] ||
    fail "the frame rate fell from $calm to $stormy"

[ "$failures" -eq 0 ] && echo "all input checks passed"
exit "$failures"
