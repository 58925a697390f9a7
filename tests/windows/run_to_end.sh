#!/usr/bin/env bash
# demo-report.exe (the demo that reports its frame rate and music clock at
# its end) under Wine with no audio device at all: it runs the whole timeline
# on the steady clock and ends by itself at the close cue, with status 0.
# Runs on an X display of its own (with-xvfb.sh): nothing else's input can end it.
# Usage: run_to_end.sh DEMO-REPORT.exe WORK_DIR
set -u
demo=$1
# Seconds from the window's appearing to the program's end: the music starts
# right after the window, and its close cue comes 106.9 s later, so never
# earlier than that; Wine's own shutdown and a busy machine add a second or
# two. A demo that missed its cue runs on until killed at 150 s.
earliest=106.5 latest=112
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../scripts/lib.sh"
begin_wine_test "$2"
no_sound_server "$work"

log=$work/run-to-end.log
start_demo sh -c 'exec wine "$0" 2>"$1"' "$demo" "$log"
shown=$(date +%s.%N)
[ -n "$window" ] || { fail "no window appeared within $window_wait_seconds s"; exit "$failures"; }
wait_exit 150
elapsed=$(echo "$(date +%s.%N) - $shown" | bc)
report=$(grep '^frames ' "$log" | tr -d '\r')
echo "ended with status $status $elapsed s after its window appeared: $report"
[ "$status" = 0 ] || fail "status $status, expected 0"
[ "$(echo "$elapsed < $earliest || $elapsed > $latest" | bc)" = 0 ] || fail "ended after $elapsed s, expected $earliest to $latest"
case "$report" in
    *"music position from the steady clock; last position 26/6"[23]";"*) ;;
    *) fail "expected the steady clock up to the close cue, reported: $report" ;;
esac
exit "$failures"
