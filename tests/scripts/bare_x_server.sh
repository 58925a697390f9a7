#!/usr/bin/env bash
# On an X server whose only client is the program, one that resets when its
# last client leaves (Xvfb without -noreset, xinit with nothing else), the
# demo shows its window and ends with status 0 on Escape, and demo-capture
# writes its frame. The display check's connection is what keeps the server
# from resetting before the graphics library opens its own; without it the
# library's connection falls into the reset and it aborts the process.
# Runs under tools/with-xvfb.sh --reset.
# Usage: bare_x_server.sh DEMO DEMO_CAPTURE WAIT_FRAMES
set -u
demo=$1 capture=$2 wait_frames=$3
. "$(dirname "$0")/lib.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT

start_demo "$demo"
if [ -z "$window" ]; then
    wait_exit 1
    fail "the demo showed no window (status $status)"
else
    frames_shown 2 >/dev/null || fail "the demo showed no frames"
    escape_and_wait
    [ "$status" = 0 ] || fail "after Escape: status $status, expected 0"
fi

"$capture" --out "$work/frames" --last 1 >/dev/null 2>"$work/capture.log"; status=$?
[ "$status" = 0 ] || fail "demo-capture: status $status: $(tail -n 1 "$work/capture.log")"
[ -s "$work/frames/frame-000001.png" ] || fail "demo-capture wrote no frame: $(ls "$work/frames" 2>&1 | head -n 3)"

[ "$failures" -eq 0 ] && echo "ok: both programs run on an X server that resets when its last client leaves"
exit "$failures"
