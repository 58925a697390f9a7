# Helpers for the tests that drive the live demo under X. Source it.

# Starts "$@" in the background; sets pid. Waits until its window exists,
# up to 15 s; sets window (empty if it never came).
start_demo() {
    "$@" &
    pid=$!
    window=
    for _ in $(seq 150); do
        window=$(xdotool search --name '^Talix \* Brumvel, 2018$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
}

# Waits up to $1 seconds for the demo to end; sets status ("running" if it
# had not, in which case it is killed).
wait_exit() {
    local steps=$(( $(printf '%.0f' "$(echo "$1 * 50" | bc)") ))
    for _ in $(seq "$steps"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
        status=running
    else
        wait "$pid"; status=$?
    fi
    pid=
}

# Holds Escape until the demo has ended or $1 seconds have passed; sets status.
escape_and_wait() {
    xdotool keydown Escape
    wait_exit "$1"
    xdotool keyup Escape
}

# True when, in a log written through the release_order library, the last
# audio device was released before the window object was destroyed (its X
# window may already be gone: closing a window removes it from the screen).
music_released_before_window() {
    awk '
        /^audio device released/ { lastAudio = NR }
        /^window object destroyed/ && !windowGone { windowGone = NR }
        END { exit !(lastAudio && windowGone && lastAudio < windowGone) }
    ' "$1"
}
