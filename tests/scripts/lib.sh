# Helpers for the tests that drive the live demo under X. Source it.

readonly demo_title='Talix * Brumvel, 2018'
# Seconds a demo gets to show its window, and to end once Escape is held.
# Start-up takes about 0.15 s on a quiet machine; a busy one, running other
# demos beside, has been seen to take seconds. A demo that ignores Escape
# runs on to its close cue at 107 s, far beyond either. A test that starts a
# slower demo (under emulation) sets window_wait_seconds before sourcing this.
readonly window_wait_seconds=${window_wait_seconds:-20}
readonly escape_wait_seconds=10

# Starts "$@" in the background; sets pid. Waits until its window exists, up
# to window_wait_seconds; sets window (empty if it never came).
start_demo() {
    "$@" &
    pid=$!
    window=
    local step
    for step in $(seq $((window_wait_seconds * 10))); do
        window=$(xdotool search --name "^${demo_title//\*/\\*}\$" 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
}

# Waits until the demo's window has been drawn into REPORTS more times (see
# tests/tools/wait_frames.cpp); $wait_frames names that tool. Two frames shown
# after a piece of input mean the frame loop has read it.
frames_shown() {
    "$wait_frames" "$window" "$1" "$escape_wait_seconds"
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

# Holds Escape until the demo has ended or $1 seconds (escape_wait_seconds
# when not given) have passed; sets status.
escape_and_wait() {
    xdotool keydown Escape
    wait_exit "${1:-$escape_wait_seconds}"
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

# True when, in such a log, no frame was drawn or shown after the window closed.
nothing_drawn_after_close() {
    grep -q '^window closed' "$1" && ! grep -q 'after the window closed' "$1"
}

# The colour of one pixel of a picture, as "r,g,b".
pixel() {
    convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}
