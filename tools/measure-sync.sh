#!/usr/bin/env bash
# Measures, end to end, how far the live demo's picture is from its sound:
# the moment the main scene's first frame reaches the screen against the
# moment its cue is heard, over several runs (5 unless told), and prints each
# run's offset (seen minus heard: positive when the picture comes late), with
# the latency PulseAudio reports for the demo's stream, then their median and
# range.
#
#   tools/measure-sync.sh [--runs N]
#   tools/measure-sync.sh --windows [--runs N]   the Windows demo under Wine,
#                                                through the audio engine, or
#                                                with DEMO_SOUND_OUTPUT=waveout
#                                                through the waveform API
#   tools/measure-sync.sh --calibrate [--runs N] the recording's timing against
#                                                a client that places its own
#                                                click by its reported latency
#
# What runs: the demo built with a module that is silent but for one burst at
# order 2 row 0, the main scene's cue (tools/make_sync_probe.py; the CMake
# target demo-sync-probe, which this script builds in build/, or in
# build-windows/demo once tools/build-windows.sh has made that), on a private
# Xvfb and, for each run, a private PulseAudio null sink paced in 20 ms
# blocks as the tests' sinks are (tests/scripts/pulse.sh).
#
# Seen: tests/tools/cue_seen watches the window's drawings through X damage
# events and reads back the middle of the picture after each; the first one
# with the main scene's colours is the cue's frame, stamped when its damage
# event came in.
# Heard: tools/sync_heard.py records the sink's monitor and places the
# burst's first sample on the sink's timeline from PulseAudio's own account
# of the recording's delay (see that file). --calibrate checks that against a
# client that plays a click and places it by the latency the server reports
# to it, as the demo's sound library does: they agreed within 5 ms.
# Both stamps are on one clock, CLOCK_MONOTONIC. Neither tool's own delay
# enters the figures beyond a fraction of a millisecond: the damage event is
# read as it arrives (the reader waits in poll), and the recording's position
# is corrected by the latency the server reports for it, not by when the
# reader happened to run.
#
# A null sink frozen and thawed renders the missed time at once, so stalls
# are not measured here; the unit tests cover them on the clock's logic.
set -euo pipefail
cd "$(dirname "$0")/.."
readonly project=$PWD

runs=5 windows=false calibrate=false on_display=false
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift ;;
        --windows) windows=true ;;
        --calibrate) calibrate=true ;;
        --on-display) on_display=true ;;
        -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "measure-sync.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
    esac
    shift
done

# Seconds a run may take to show and to hear the cue, which comes 7.9 s
# into the music.
readonly cue_wait_seconds=40
# Microseconds: the latency fields of `pactl list sink-inputs`.
readonly usec_per_ms=1000

if ! $on_display; then
    if [ ! -f build/CMakeCache.txt ]; then
        cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_TESTS=ON >/dev/null
    fi
    cmake --build build -j"$(nproc)" --target demo-sync-probe cue_seen >/dev/null
    if $windows; then
        [ -f build-windows/demo/CMakeCache.txt ] || { echo "measure-sync.sh: run tools/build-windows.sh first" >&2; exit 1; }
        cmake --build build-windows/demo -j"$(nproc)" --target demo-sync-probe >/dev/null
    fi
    session=$project/build/sync-session
    rm -rf "$session"
    mkdir -p "$session/home" "$session/tmp" "$session/runtime"
    chmod 700 "$session/runtime"
    export HOME=$session/home TMPDIR=$session/tmp XDG_RUNTIME_DIR=$session/runtime
    unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
    args=(--runs "$runs" --on-display)
    $windows && args+=(--windows)
    $calibrate && args+=(--calibrate)
    exec tools/with-xvfb.sh bash "$0" "${args[@]}"
fi

# The test scripts' helpers report failures in variables, not statuses.
set +e
# shellcheck source=../tests/scripts/lib.sh
. tests/scripts/lib.sh
work=$(mktemp -d)
pid=
if $windows; then
    # Wine's environment and a prefix of its own, made once (the tests' way);
    # this brings tests/scripts/pulse.sh too.
    # shellcheck source=../tests/windows/lib.sh
    . tests/windows/lib.sh
    wine_environment "$project/build-windows/sync-session"
    trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; stop_services; rm -rf "$work"' EXIT
    program=(wine "$project/build-windows/demo/demo-sync-probe.exe")
    # The cue's sample frame by the tune's fixed timing (2 orders of 64 rows
    # of 15/242 s at 44100 Hz): the Windows probe tells when its output's
    # count said that frame reached the listener.
    export DEMO_REPORT_COUNT_AT=349884
else
    # shellcheck source=../tests/scripts/pulse.sh
    . tests/scripts/pulse.sh
    printf 'autospawn = no\n' >"$work/client.conf"
    export PULSE_CLIENTCONFIG=$work/client.conf
    trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; stop_null_sinks; rm -rf "$work"' EXIT
    export ALSOFT_CONF=$project/tests/fixtures/alsoft-pulse.conf
    program=("$project/build/demo-sync-probe")
fi

# The demo's stream latency as the server reports it: its buffer plus the
# sink's, in ms.
stream_latency() {
    pactl list sink-inputs 2>/dev/null | awk -v unit="$usec_per_ms" '
        /Buffer Latency:/ { buffer = $3 } /Sink Latency:/ { sink = $3 }
        END { if (buffer != "") printf "%.1f %.1f\n", (buffer + sink) / unit, sink / unit }'
}

# Starts this run's recording of the sink's monitor, in the background.
start_recording() {
    local readers
    readers=$(pactl list short source-outputs | wc -l)
    python3 tools/sync_heard.py "$sink_server" null_sink "$cue_wait_seconds" >"$work/heard" &
    heard_pid=$!
    until [ "$(pactl list short source-outputs | wc -l)" -gt "$readers" ]; do sleep 0.1; done
}

if $calibrate; then
    for run in $(seq "$runs"); do
        start_null_sink "$work/pulse-$run" || exit 1
        export PULSE_SERVER=$sink_server
        pace_null_sink "$sink_server" || exit 1
        start_recording
        python3 tools/sync_heard.py --click "$sink_server" >"$work/played"
        wait "$heard_pid"
        stop_null_sinks
        read -r _ heard _ <"$work/heard"
        read -r _ played _ <"$work/played"
        printf 'calibration %d: heard - played %+.1f ms\n' "$run" "$(echo "($heard - $played) * 1000" | bc -l)"
    done
    exit 0
fi

offsets=()
for run in $(seq "$runs"); do
    start_null_sink "$work/pulse-$run" || exit 1
    export PULSE_SERVER=$sink_server
    pace_null_sink "$sink_server" || exit 1
    start_recording
    start_demo sh -c 'exec "$@" 2>"$0"' "$work/demo.log" "${program[@]}"
    [ -n "$window" ] || { echo "run $run: no window appeared" >&2; exit 1; }
    build/tests/cue_seen "$window" "$cue_wait_seconds" >"$work/seen" &
    seen_pid=$!
    latency=
    while kill -0 "$seen_pid" 2>/dev/null; do
        latency=$(stream_latency)
        sleep 0.2
    done
    wait "$seen_pid" || true
    wait "$heard_pid" || true
    escape_and_wait
    stop_null_sinks
    read -r _ seen uncertainty gap <"$work/seen" || { echo "run $run: the cue was never seen" >&2; exit 1; }
    read -r _ heard spread _ <"$work/heard" || { echo "run $run: the cue was never heard" >&2; exit 1; }
    [ "$heard" != none ] || { echo "run $run: the cue was never heard" >&2; exit 1; }
    offset=$(echo "($seen - $heard) * 1000" | bc -l)
    offsets+=("$offset")
    read -r total sink <<<"${latency:-- -}"
    printf 'run %d: seen - heard %+6.1f ms' "$run" "$offset"
    # The probe tells when its cue frame read the music position, on its
    # steady clock: CLOCK_MONOTONIC on Linux; under Wine the performance
    # counter, which Wine takes from CLOCK_MONOTONIC_RAW (Wine 8: a counter
    # read between two readings of each clock falls between the raw ones),
    # moved here onto CLOCK_MONOTONIC by the two clocks' present difference,
    # which drifts by parts per million.
    read_at=$(sed -n 's/^cue read \([0-9.]*\).*/\1/p' "$work/demo.log" | tr -d '\r')
    counted_at=$(sed -n 's/^count at frame [0-9]*: \([0-9.]*\).*/\1/p' "$work/demo.log" | tr -d '\r')
    if $windows; then
        raw_to_monotonic=$(python3 -c 'import time; print("%.6f" % (time.clock_gettime(time.CLOCK_MONOTONIC) - time.clock_gettime(time.CLOCK_MONOTONIC_RAW)))')
        [ -z "$read_at" ] || read_at=$(echo "$read_at + $raw_to_monotonic" | bc -l)
        [ -z "$counted_at" ] || counted_at=$(echo "$counted_at + $raw_to_monotonic" | bc -l)
    fi
    if [ -n "$read_at" ]; then
        printf ' (read %+.1f ms after heard, shown %.1f ms after read)' \
            "$(echo "($read_at - $heard) * 1000" | bc -l)" "$(echo "($seen - $read_at) * 1000" | bc -l)"
    fi
    if [ -n "$counted_at" ]; then
        printf '; the count said the cue was heard %+.1f ms after it was' "$(echo "($counted_at - $heard) * 1000" | bc -l)"
    fi
    printf '; frame %.1f ms after the one before, read back within %.1f ms, recording timed within %.1f ms; ' \
        "$(echo "$gap * 1000" | bc -l)" "$(echo "$uncertainty * 1000" | bc -l)" "$(echo "$spread * 1000" | bc -l)"
    echo "the server reports $total ms for the demo's stream, $sink ms of it the sink's"
    # The Windows probe names the output it played through.
    grep '^sound output: ' "$work/demo.log" | tr -d '\r' | sed 's/^/    /'
done
printf '%s\n' "${offsets[@]}" | sort -g | awk '
    { v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%d runs: median %+.1f ms, range %+.1f to %+.1f ms (seen minus heard)\n", NR, m, v[1], v[NR] }'
