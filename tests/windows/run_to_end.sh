#!/usr/bin/env bash
# demo-report.exe (the demo that reports its frame rate and music clock at
# its end) under Wine with no audio device at all: it runs the whole timeline
# on the steady clock and ends by itself at the close cue, with status 0.
# Usage: run_to_end.sh DEMO-REPORT.exe WORK_DIR
set -u
demo=$1
earliest=106.5 latest=112
. "$(dirname "$0")/lib.sh"
begin_wine_test "$2"
no_sound_server "$work"

log=$work/run-to-end.log
started=$(date +%s.%N)
timeout --kill-after=5 150 wine "$demo" >/dev/null 2>"$log"
status=$?
elapsed=$(echo "$(date +%s.%N) - $started" | bc)
report=$(grep '^frames ' "$log" | tr -d '\r')
echo "ended with status $status after $elapsed s: $report"
[ "$status" = 0 ] || fail "status $status, expected 0"
[ "$(echo "$elapsed < $earliest || $elapsed > $latest" | bc)" = 0 ] || fail "ended after $elapsed s, expected $earliest to $latest"
case "$report" in
    *"music position from the steady clock; last position 26/6"[23]) ;;
    *) fail "expected the steady clock up to the close cue, reported: $report" ;;
esac
exit "$failures"
