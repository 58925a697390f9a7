# Pieces for running the Windows programs under Wine, sourced by the tests in
# this folder (and tests/scripts/pulse.sh with it).
#   begin_wine_test DIR    the common start of a test: DIR made absolute as
#                          $work, Wine's environment in it (below), and every
#                          service stopped when the test exits; `fail MESSAGE`
#                          counts a failure in $failures.
#   wine_environment DIR   Wine, Mesa and PulseAudio clients keep all their
#                          files under DIR; nothing is written to $HOME. The
#                          Wine prefix is made once, before any program runs,
#                          and plays sound only through PulseAudio, so that it
#                          reaches nothing but the tests' own null sinks.
#   no_sound_server DIR    points PulseAudio clients at a socket that does not
#                          exist, so Wine finds no audio device at all.
#   start_sink_recorder SERVER DIR SUMMARY
#                          records that daemon's null sink through
#                          sink_recorder.py, which writes SUMMARY when
#                          stop_sink_recorder ends the recording.
#   stop_services          ends the Wine processes of this prefix and stops
#                          every process the functions here started.
# Each test has a folder, and so a Wine prefix, of its own: tests that run at
# the same time never end each other's Wine processes.
# The caller sets `set -u`.

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../scripts/pulse.sh
. "$lib_dir/../scripts/pulse.sh"
parec_pid=
recorder_pid=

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
    # Wine 10 (Debian 13) aborts at start ("free(): invalid pointer") when
    # TMPDIR names a folder of its own; its temporary files go into the
    # prefix anyway.
    unset TMPDIR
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
        # Wine would otherwise fall back to ALSA, which reaches the machine's
        # own sound card when there is one.
        wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >>"$dir/wineboot.log" 2>&1
        wineserver -w
    fi
}

start_sink_recorder() {
    local server=$1 dir=$2 summary=$3
    local readers
    readers=$(PULSE_SERVER=$server pactl list short source-outputs 2>/dev/null | wc -l)
    rm -f "$dir/monitor.fifo"
    mkfifo "$dir/monitor.fifo"
    python3 "$lib_dir/sink_recorder.py" "$summary" <"$dir/monitor.fifo" &
    recorder_pid=$!
    PULSE_SERVER=$server parec -d null_sink.monitor --format=s16le --rate=44100 --channels=2 \
        --latency-msec="$monitor_latency_ms" >"$dir/monitor.fifo" &
    parec_pid=$!
    local step
    for step in $(seq "$pulse_wait_steps"); do
        [ "$(PULSE_SERVER=$server pactl list short source-outputs 2>/dev/null | wc -l)" -gt "$readers" ] && return 0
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
    # wineserver is per prefix: -k ends only the processes of ours.
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    stop_null_sinks
}
