# Pieces for running the Windows programs under Wine on the X display that
# the test command provides, sourced by the tests in this folder.
#   begin_wine_test DIR    the common start of a test: DIR made absolute as
#                          $work, Wine's environment in it (below), and every
#                          service stopped when the test exits; `fail MESSAGE`
#                          counts a failure in $failures.
#   wine_environment DIR   Wine, Mesa and PulseAudio clients keep all their
#                          files under DIR; nothing is written to $HOME. The
#                          Wine prefix is made once, before any program runs.
#   start_null_sink DIR    a private PulseAudio daemon with one null sink,
#                          which plays in real time into nothing; sets
#                          PULSE_SERVER so that Wine's winepulse uses it.
#   pace_null_sink         makes the null sink run in 20 ms blocks, as a
#                          sound card does, and waits until it does.
#   no_sound_server DIR    points PulseAudio clients at a socket that does not
#                          exist, so Wine finds no audio device at all.
#   start_sink_recorder DIR SUMMARY
#                          records the null sink's monitor through
#                          sink_recorder.py, which writes SUMMARY when
#                          stop_sink_recorder ends the recording.
#   stop_services          ends the Wine processes of this prefix and stops
#                          every process the functions above started.
# The caller sets `set -u`.

pulse_pid=
pacer_pid=
parec_pid=
recorder_pid=
lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Tenths of a second a service gets to come up before it counts as failed.
readonly service_wait_steps=100

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

begin_wine_test() {
    mkdir -p "$1"
    work=$(cd "$1" && pwd)
    trap stop_services EXIT
    wine_environment "$work"
}

wine_environment() {
    mkdir -p "$1"
    local dir
    dir=$(cd "$1" && pwd)   # Wine takes only absolute paths
    mkdir -p "$dir/home" "$dir/mesa-shader-cache"
    # HOME inside the build folder: winemenubuilder, Mesa and the PulseAudio
    # client library otherwise write into the real home folder.
    export HOME=$dir/home
    export XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share XDG_CACHE_HOME=$dir/home/.cache
    export MESA_SHADER_CACHE_DIR=$dir/mesa-shader-cache
    export WINEPREFIX=$dir/wine
    export WINEDEBUG=-all
    # No Mono or Gecko installer dialogs on a new prefix, no desktop menu
    # entries for the programs run.
    export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
    # Clients never start a PulseAudio daemon of their own.
    mkdir -p "$dir/pulse-client"
    printf 'autospawn = no\n' >"$dir/pulse-client/client.conf"
    export PULSE_CLIENTCONFIG=$dir/pulse-client/client.conf
    export PULSE_COOKIE=$dir/pulse-client/cookie
    # A new prefix takes seconds to set up: done here, not in a timed run.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        PULSE_SERVER=unix:$dir/no-sound-server wineboot --init >"$dir/wineboot.log" 2>&1
        wineserver -w
    fi
}

start_null_sink() {
    local dir=$1/pulse
    rm -rf "$dir"
    mkdir -p "$dir/runtime" "$dir/state" "$dir/home"
    cat >"$dir/null-sink.pa" <<EOF
load-module module-null-sink sink_name=null_sink rate=44100 channels=2
set-default-sink null_sink
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
EOF
    # -n: only the modules above, none of the default set (no hardware, no
    # D-Bus, no X11 bell). The daemon runs as whoever starts it, root here,
    # which it warns about but allows outside --system mode.
    HOME=$dir/home PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state \
        pulseaudio -n -F "$dir/null-sink.pa" --daemonize=no --system=false --exit-idle-time=-1 \
        --use-pid-file=false --log-target=stderr >"$dir/pulseaudio.log" 2>&1 &
    pulse_pid=$!
    export PULSE_SERVER=unix:$dir/native
    local step
    for step in $(seq "$service_wait_steps"); do
        pactl info >/dev/null 2>&1 && return 0
        kill -0 "$pulse_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "could not start the PulseAudio null sink (see $dir/pulseaudio.log)" >&2
    return 1
}

# The null sink runs in blocks as long as the latency its clients ask for, two
# seconds when they ask for none; Wine's stream alone then starts with about
# two seconds of underruns. A reader asking for 20 ms makes it run in 20 ms
# blocks, as a sound card does, once the block under way has run out.
readonly monitor_latency_ms=20
readonly paced_latency_usec=40000

pace_null_sink() {
    parec -d null_sink.monitor --latency-msec="$monitor_latency_ms" >/dev/null &
    pacer_pid=$!
    local step latency
    for step in $(seq "$service_wait_steps"); do
        latency=$(pactl list sinks 2>/dev/null | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -n 1)
        [ -n "$latency" ] && [ "$latency" -lt "$paced_latency_usec" ] && return 0
        sleep 0.1
    done
    echo "the null sink did not settle on short blocks" >&2
    return 1
}

start_sink_recorder() {
    local dir=$1 summary=$2
    rm -f "$dir/monitor.fifo"
    mkfifo "$dir/monitor.fifo"
    python3 "$lib_dir/sink_recorder.py" "$summary" <"$dir/monitor.fifo" &
    recorder_pid=$!
    parec -d null_sink.monitor --format=s16le --rate=44100 --channels=2 \
        --latency-msec="$monitor_latency_ms" >"$dir/monitor.fifo" &
    parec_pid=$!
    local step
    for step in $(seq "$service_wait_steps"); do
        [ -n "$(pactl list short source-outputs 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    echo "the null sink's monitor could not be recorded" >&2
    return 1
}

stop_sink_recorder() {
    if [ -n "$parec_pid" ]; then
        kill "$parec_pid" 2>/dev/null || true
        wait "$parec_pid" 2>/dev/null || true
        parec_pid=
    fi
    if [ -n "$recorder_pid" ]; then
        wait "$recorder_pid" || true
        recorder_pid=
    fi
}

no_sound_server() {
    export PULSE_SERVER=unix:$1/no-sound-server
}

stop_services() {
    stop_sink_recorder
    if [ -n "$pacer_pid" ]; then
        kill "$pacer_pid" 2>/dev/null || true
        wait "$pacer_pid" 2>/dev/null || true
        pacer_pid=
    fi
    # wineserver is per prefix: -k ends only the processes of ours.
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    if [ -n "$pulse_pid" ]; then
        kill -CONT "$pulse_pid" 2>/dev/null || true
        kill "$pulse_pid" 2>/dev/null || true
        wait "$pulse_pid" 2>/dev/null || true
        pulse_pid=
    fi
}
