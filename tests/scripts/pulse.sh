# Private PulseAudio daemons, each with one null sink that plays in real time
# into nothing, for the tests that play sound on Linux and under Wine. Source
# it; the caller sets `set -u`.
#   start_null_sink DIR    starts a daemon with every file of its in DIR; sets
#                          sink_pid and sink_server (the PULSE_SERVER value
#                          that reaches it)
#   pace_null_sink SERVER  makes that daemon's sink run in 20 ms blocks, as a
#                          sound card does, and waits until it does
#   stop_null_sinks        ends every daemon and reader started here, frozen
#                          or not, and removes their sockets' folders
# Clients never start a daemon of their own: test.sh and the Wine tests point
# PULSE_CLIENTCONFIG at a client.conf that says so.

pulse_pids=() pulse_socket_dirs=()
# Tenths of a second a daemon gets to come up before it counts as failed.
readonly pulse_wait_steps=100

start_null_sink() {
    local dir=$1
    rm -rf "$dir"
    mkdir -p "$dir/runtime" "$dir/state" "$dir/home"
    # The socket lies apart from DIR, in a folder of its own under /tmp: a
    # client reads PULSE_SERVER as a list split at blanks, and a socket's
    # path may be at most 107 bytes; the tree's path may break either.
    local socket_dir
    socket_dir=$(mktemp -d /tmp/talix-pulse.XXXXXX) || return 1
    pulse_socket_dirs+=("$socket_dir")
    cat >"$dir/null-sink.pa" <<PA
load-module module-null-sink sink_name=null_sink rate=44100 channels=2
set-default-sink null_sink
load-module module-native-protocol-unix socket=$socket_dir/native auth-anonymous=1
PA
    # -n: only the modules above, none of the default set (no hardware, no
    # D-Bus, no X11 bell). The daemon runs as whoever starts it, root too,
    # which it warns about but allows outside --system mode.
    HOME=$dir/home PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state \
        pulseaudio -n -F "$dir/null-sink.pa" --daemonize=no --system=false --exit-idle-time=-1 \
        --use-pid-file=false --log-target=stderr >"$dir/pulseaudio.log" 2>&1 &
    sink_pid=$!
    sink_server=unix:$socket_dir/native
    pulse_pids+=("$sink_pid")
    local step
    for step in $(seq "$pulse_wait_steps"); do
        PULSE_SERVER=$sink_server pactl info >/dev/null 2>&1 && return 0
        kill -0 "$sink_pid" 2>/dev/null || break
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
    local server=$1
    PULSE_SERVER=$server parec -d null_sink.monitor --latency-msec="$monitor_latency_ms" >/dev/null &
    pulse_pids+=("$!")
    local step latency
    for step in $(seq "$pulse_wait_steps"); do
        latency=$(PULSE_SERVER=$server pactl list sinks 2>/dev/null |
            sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -n 1)
        [ -n "$latency" ] && [ "$latency" -lt "$paced_latency_usec" ] && return 0
        sleep 0.1
    done
    echo "the null sink did not settle on short blocks" >&2
    return 1
}

stop_null_sinks() {
    local started
    for started in "${pulse_pids[@]}"; do
        kill -CONT "$started" 2>/dev/null || true
        kill "$started" 2>/dev/null || true
        wait "$started" 2>/dev/null || true
    done
    pulse_pids=()
    [ ${#pulse_socket_dirs[@]} -eq 0 ] || rm -rf "${pulse_socket_dirs[@]}"
    pulse_socket_dirs=()
}
