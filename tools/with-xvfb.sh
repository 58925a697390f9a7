#!/usr/bin/env bash
# Runs a command on an X display of its own: a private Xvfb (1920 x 1080,
# 24-bit, Mesa's software OpenGL, no TCP) on a display number the server picks
# itself, stopped again when the command ends, whatever the outcome. The
# DISPLAY the caller had, if any, is never used: nothing the command shows or
# types can reach the caller's desktop. The command's exit status is passed on.
# The server is kept as it is when its last client leaves; with --reset it
# resets then, as a bare X server with no other client does.
# Usage: with-xvfb.sh [--reset] COMMAND [ARGUMENTS...]
set -euo pipefail
keep=(-noreset)
if [ "${1:-}" = --reset ]; then
    keep=()
    shift
fi
readonly start_wait_steps=100   # tenths of a second for the server to come up
work=$(mktemp -d)
xvfb_pid=
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_xvfb EXIT
# -displayfd: the server takes the first free number and writes it to fd 3
# once it accepts clients, so two of these started at once never collide.
: >"$work/display"   # made here: the server's shell opens it only once it runs
Xvfb -displayfd 3 "${keep[@]}" -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/log" &
xvfb_pid=$!
number=
for _ in $(seq "$start_wait_steps"); do
    number=$(tr -dc 0-9 <"$work/display")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$number" ] || { echo "with-xvfb.sh: could not start Xvfb: $(tail -n 1 "$work/log")" >&2; exit 1; }
export DISPLAY=":$number"
unset XAUTHORITY WAYLAND_DISPLAY
"$@"
