#!/usr/bin/env bash
# Twenty starts, each ended by Escape, leave no process, no X client and no
# temporary file behind; and a close request releases the music before the
# window, as the shutdown order says.
# Usage: start_end.sh DEMO X_CLOSE RELEASE_ORDER_LIBRARY
set -u
demo=$1 x_close=$2 release_lib=$3
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
failures=0 pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

snapshot() {
    ls -A "${TMPDIR:-/tmp}" /dev/shm 2>/dev/null | sort
    echo "clients: $(xlsclients -a 2>/dev/null | wc -l)"
    echo "windows: $(xwininfo -root -children 2>/dev/null | grep -c '^ *0x')"
}
before=$(snapshot)
for run in $(seq 20); do
    start_demo "$demo"
    [ -n "$window" ] || fail "run $run: no window"
    sleep 0.3
    escape_and_wait 1
    [ "$status" = 0 ] || fail "run $run: status $status"
done
sleep 0.5
pgrep -f "^$demo" >/dev/null && fail "a demo process is still running"
after=$(snapshot)
[ "$before" = "$after" ] || fail "left behind: $(diff <(echo "$before") <(echo "$after") | grep '^>' | tr '\n' ' ')"

echo "# a close request releases the music before the window"
log=$(mktemp)
RELEASE_LOG=$log LD_PRELOAD=$release_lib start_demo "$demo"
sleep 1
"$x_close" 'Talix * Brumvel, 2018'
wait_exit 2
[ "$status" = 0 ] || fail "close request: status $status"
music_released_before_window "$log" || fail "release order: $(tr '\n' ';' <"$log")"
echo "release order: $(tr '\n' ';' <"$log")"
rm -f "$log"

[ "$failures" -eq 0 ] && echo "all start and end checks passed"
exit "$failures"
