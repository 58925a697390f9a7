#!/usr/bin/env bash
# Where no X display can be opened, the demo and demo-capture end with status 1
# and one line saying so, not with the graphics library's abort.
# Usage: no_display.sh DEMO DEMO_CAPTURE
set -u
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check() {  # PROGRAM ARGUMENTS...
    local display message status name
    for display in ":9999" ""; do
        message=$(DISPLAY=$display timeout 10 "$@" 2>&1 >/dev/null); status=$?
        name="$(basename "$1") with DISPLAY='$display'"
        [ "$status" = 1 ] || fail "$name: status $status, expected 1"
        [ "$(printf '%s\n' "$message" | wc -l)" = 1 ] || fail "$name: expected one line, got: $message"
        printf '%s\n' "$message" | grep -q 'no display could be opened' || fail "$name: said: $message"
    done
}
check "$1"
check "$2" --out "$work/never-written"
[ ! -e "$work/never-written" ] || fail "demo-capture wrote its folder without a display"
[ "$failures" -eq 0 ] && echo "both programs end cleanly without a display"
exit "$failures"
