#!/usr/bin/env bash
# Twenty starts, each ended by Escape, leave no process, no X client, no window
# and no temporary file behind; Escape and a close request each release the
# music before the window, as the shutdown order says, and no frame is drawn
# into the closed window. Runs on an X display of its own (with-xvfb.sh), so
# that every client on it is the demo's, and gives the demo a temporary folder
# of its own: only what the demo could have left is compared.
# Usage: start_end.sh DEMO X_CLOSE RELEASE_ORDER_LIBRARY
set -u
demo=$1 x_close=$2 release_lib=$3
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
# shellcheck source=preload.sh
. "$(dirname "$0")/preload.sh"
failures=0 pid=
work=$(mktemp -d)
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir "$work/tmp"

display_clients() {
    echo "clients: $(xlsclients -a 2>/dev/null | wc -l)"
    echo "windows: $(xwininfo -root -children 2>/dev/null | grep -c '^ *0x')"
}
before=$(display_clients)
for run in $(seq 20); do
    # setsid: the demo leads a session of its own, so anything it started
    # and left running is found by that session's id, its pid.
    start_demo env TMPDIR="$work/tmp" setsid "$demo"
    [ -n "$window" ] || fail "run $run: no window"
    session=$pid
    sleep 0.3
    escape_and_wait
    [ "$status" = 0 ] || fail "run $run: status $status"
    left=$(pgrep -s "$session")
    [ -z "$left" ] || fail "run $run: left processes running: $(ps -o pid=,args= -p "$(echo $left | tr ' ' ,)")"
done
after=$(display_clients)
[ "$before" = "$after" ] || fail "left on the display: $(diff <(echo "$before") <(echo "$after") | grep '^>' | tr '\n' ' ')"
[ -z "$(ls -A "$work/tmp")" ] || fail "left in the temporary folder: $(ls -A "$work/tmp" | tr '\n' ' ')"

for ending in Escape "close request"; do
    echo "# $ending releases the music before the window and draws nothing after closing"
    log=$work/release-$ending.log
    preload_env "$release_lib"
    start_demo env RELEASE_LOG="$log" "${preload[@]}" "$demo"
    [ -n "$window" ] || fail "$ending: no window"
    sleep 1
    if [ "$ending" = Escape ]; then
        escape_and_wait
    else
        "$x_close" "$demo_title"
        wait_exit "$escape_wait_seconds"
    fi
    [ "$status" = 0 ] || fail "$ending: status $status"
    echo "release order: $(tr '\n' ';' <"$log")"
    music_released_before_window "$log" || fail "$ending: the window went before the music"
    nothing_drawn_after_close "$log" || fail "$ending: a frame was drawn after the window closed"
done

[ "$failures" -eq 0 ] && echo "all start and end checks passed"
exit "$failures"
