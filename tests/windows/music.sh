#!/usr/bin/env bash
# demo-report.exe under Wine with a working audio device, PulseAudio's null
# sink: the music reaches the sink, and the music position, which starts the
# main scene after 7.9 s, is the one the sound output has played.
# Usage: music.sh DEMO-REPORT.exe WORK_DIR
set -u
demo=$1
seconds=12
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../scripts/lib.sh"
begin_wine_test "$2"

start_null_sink "$work/pulse" || exit 1
export PULSE_SERVER=$sink_server
pace_null_sink "$sink_server" || exit 1
summary=$work/sink-summary.txt
start_sink_recorder "$sink_server" "$work" "$summary" || exit 1
log=$work/music.log
start_demo sh -c 'exec wine "$0" 2>"$1"' "$demo" "$log"
[ -n "$window" ] || { fail "no window appeared within $window_wait_seconds s"; exit "$failures"; }
sleep "$seconds"
escape_and_wait
stop_sink_recorder
[ "$status" = 0 ] || fail "after Escape: status $status, expected 0"
report=$(grep '^frames ' "$log" | tr -d '\r')
echo "$report"
echo "sink: $(tr '\n' ' ' <"$summary")"
case "$report" in
    *"music position from the sound output; last position "*) ;;
    *) fail "the music position did not come from the sound output: $report" ;;
esac
order=$(echo "$report" | sed -n 's/.*last position \([0-9]*\)\/.*/\1/p')
[ -n "$order" ] && [ "$order" -ge 2 ] || fail "after $seconds s of music the position had not reached the main scene's order 2: $report"
sounding=$(awk '/^sounding_frames/ { print $2 }' "$summary")
[ "${sounding:-0}" -ge $((5 * 44100)) ] || fail "only ${sounding:-0} sample frames of sound reached the sink"
[ "$failures" -eq 0 ] && echo "ok: the music played into the sink and drove the cues"
exit "$failures"
