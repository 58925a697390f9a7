#!/usr/bin/env bash
# On an X server whose only client is the program, one that resets when its
# last client leaves (Xvfb without -noreset, xinit with nothing else), the
# demo shows its window and ends with status 0 on Escape, and demo-capture
# writes its frame. The display check's connection is what keeps the server
# from resetting before the graphics library opens its own; without it the
# library's connection falls into the reset and it aborts the process.
# The same holds when the server closes the program's first connection, as it
# does with one it accepted in the moment it reset for a client that just left
# (here a display in front of the real one, tests/scripts/x_drop_first.py).
# Runs under tools/with-xvfb.sh --reset.
# Usage: bare_x_server.sh DEMO DEMO_CAPTURE WAIT_FRAMES
set -u
demo=$1 capture=$2 wait_frames=$3
. "$(dirname "$0")/lib.sh"
readonly proxy_wait_steps=100   # tenths of a second for the dropping display to listen
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
proxy=
stop_proxy() {
    [ -n "$proxy" ] && kill "$proxy" 2>/dev/null && wait "$proxy" 2>/dev/null
    proxy=
}
trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; stop_proxy; rm -rf "$work"' EXIT

# Starts a display that drops its first connection; sets proxy_display.
start_proxy() {
    : >"$work/proxy"
    python3 "$(dirname "$0")/x_drop_first.py" >"$work/proxy" &
    proxy=$!
    proxy_display=
    for _ in $(seq "$proxy_wait_steps"); do
        proxy_display=$(tr -dc 0-9 <"$work/proxy")
        [ -n "$proxy_display" ] && break
        sleep 0.1
    done
    [ -n "$proxy_display" ] || fail "the dropping display did not start"
}

# The demo on the display $1 (empty: the server itself); $2 says which.
run_demo() {
    local display=${1:-$DISPLAY} where=$2
    start_demo env DISPLAY="$display" "$demo"
    if [ -z "$window" ]; then
        wait_exit 1
        fail "$where: the demo showed no window (status $status)"
    else
        frames_shown 2 >/dev/null || fail "$where: the demo showed no frames"
        escape_and_wait
        [ "$status" = 0 ] || fail "$where: after Escape: status $status, expected 0"
    fi
    pid=
}

# demo-capture on the display $1 (empty: the server itself); $2 says which.
run_capture() {
    local display=${1:-$DISPLAY} where=$2
    rm -rf "$work/frames"
    DISPLAY=$display "$capture" --out "$work/frames" --last 1 >/dev/null 2>"$work/capture.log"; status=$?
    [ "$status" = 0 ] || fail "$where: demo-capture: status $status: $(tail -n 1 "$work/capture.log")"
    [ -s "$work/frames/frame-000001.png" ] ||
        fail "$where: demo-capture wrote no frame: $(ls "$work/frames" 2>&1 | head -n 3)"
}

run_demo "" "bare server"
run_capture "" "bare server"
start_proxy
[ -n "$proxy_display" ] && run_demo ":$proxy_display" "first connection dropped"
stop_proxy
start_proxy
[ -n "$proxy_display" ] && run_capture ":$proxy_display" "first connection dropped"
stop_proxy

[ "$failures" -eq 0 ] && echo "ok: both programs run on an X server that resets when its last client leaves"
exit "$failures"
