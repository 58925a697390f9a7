#!/usr/bin/env bash
# Runs a command against an X display: the one in DISPLAY when it is set,
# otherwise a private Xvfb (1920 x 1080, 24-bit, Mesa's software OpenGL) on
# a free display number, stopped again when the command ends, whatever the
# outcome. The command's exit status is passed on.
# Usage: with-xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
xvfb_pid=
stop_xvfb() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; return 0; }
log=$(mktemp)
trap 'stop_xvfb; rm -f "$log"' EXIT
for number in $(seq 90 200); do
    [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -noreset -screen 0 1920x1080x24 -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        xdpyinfo -display ":$number" >/dev/null 2>&1 && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if xdpyinfo -display ":$number" >/dev/null 2>&1; then
        export DISPLAY=":$number"
        break
    fi
    stop_xvfb
    xvfb_pid=
done
[ -n "${DISPLAY:-}" ] || { echo "with-xvfb.sh: could not start Xvfb: $(tail -n 1 "$log")" >&2; exit 1; }
"$@"
