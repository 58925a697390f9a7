#!/usr/bin/env bash
# demo-report.exe under Wine with a working audio device, PulseAudio's null
# sink: the music reaches the sink through OUTPUT, and the music position,
# which starts the main scene after 7.9 s, is the one that output has played;
# the output's count when it closes, which stops the sound, matches the
# sound the sink played.
#   wasapi   the audio engine, which the demo plays through wherever it starts
#   waveout  the waveform API, the fallback where the engine does not start;
#            the test build takes it when DEMO_SOUND_OUTPUT=waveout
# Usage: music.sh DEMO-REPORT.exe WORK_DIR wasapi|waveout
set -u
demo=$1 output=$3
seconds=12
case "$output" in
    wasapi) expected="sound output: WASAPI, shared mode" ;;
    waveout) expected="sound output: waveOut (the audio engine: skipped by DEMO_SOUND_OUTPUT)"
             export DEMO_SOUND_OUTPUT=waveout ;;
    *) echo "music.sh: unknown output '$output'" >&2; exit 2 ;;
esac
# How far the count at the close may stand from the sound the sink played,
# in seconds: the count stood 0.02 to 0.07 s beyond the sound through the
# audio engine and 0.10 s through waveOut (whose count under Wine runs 0.09 s
# ahead), the tune's quiet frames in its first seconds, not counted as
# sound, being 0.07 s. A count in the wrong unit, or one that stalled or ran
# off, is seconds away.
readonly most_apart=0.25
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
played_through=$(grep '^sound output: ' "$log" | tr -d '\r')
echo "$played_through"
echo "$report"
case "$played_through" in
    "$expected"*) ;;
    *) fail "expected '$expected', the demo said '$played_through'" ;;
esac
echo "sink: $(tr '\n' ' ' <"$summary")"
case "$report" in
    *"music position from the sound output; last position "*) ;;
    *) fail "the music position did not come from the sound output: $report" ;;
esac
order=$(echo "$report" | sed -n 's/.*last position \([0-9]*\)\/.*/\1/p')
[ -n "$order" ] && [ "$order" -ge 2 ] || fail "after $seconds s of music the position had not reached the main scene's order 2: $report"
sounding=$(awk '/^sounding_frames/ { print $2 }' "$summary")
counted=$(sed -n 's/^count at close: \([0-9]*\) frames heard.*/\1/p' "$log" | tr -d '\r')
[ "${sounding:-0}" -ge $((5 * 44100)) ] || fail "only ${sounding:-0} sample frames of sound reached the sink"
# What the sink played of the tune is its sounding frames: the silence of an
# underrun (a busy machine) is no part of it, nor of the count.
if [ -n "$counted" ] && [ "${sounding:-0}" -gt 0 ]; then
    apart=$(echo "($counted - $sounding) / 44100" | bc -l)
    printf 'the count said %.3f s had been heard when the output closed; the sink played %.3f s of sound\n' \
        "$(echo "$counted / 44100" | bc -l)" "$(echo "$sounding / 44100" | bc -l)"
    [ "$(echo "$apart <= $most_apart && $apart >= -$most_apart" | bc)" = 1 ] ||
        fail "the count at the close stood $(printf '%+.3f' "$apart") s from the sound the sink played"
else
    fail "no count at the close, or no sound at the sink, to hold against each other"
fi
[ "$failures" -eq 0 ] && echo "ok: the music played into the sink through $output and drove the cues"
exit "$failures"
