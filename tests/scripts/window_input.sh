#!/usr/bin/env bash
# The demo in a real window under X: it opens 1920 x 1080 with black side
# bands, Escape held and a window manager's close request end it with status 0
# (at once; the limit only stops a hang), and any mouse button drags the window
# by exactly the pointer's way.
# Usage: window_input.sh DEMO X_CLOSE WAIT_FRAMES
set -u
demo=$1 x_close=$2 wait_frames=$3
failures=0 pid= window= status=
work=$(mktemp -d)
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# Starts the demo and waits until it has drawn a few frames.
open_demo() {
    start_demo "$demo"
    [ -n "$window" ] || fail "no window appeared"
    frames_shown 6 || fail "no frames were shown"
}

geometry() { xdotool getwindowgeometry --shell "$window" | tr '\n' ' '; }

# Max of each channel over a region, as "r,g,b" in 0..255.
region_max() {
    convert "$work/shot.png" -crop "$1" +repage -format '%[fx:round(255*maxima.r)],%[fx:round(255*maxima.g)],%[fx:round(255*maxima.b)]' info:
}
pixel() { convert "$work/shot.png" -format "%[fx:round(255*p{$1}.r)],%[fx:round(255*p{$1}.g)],%[fx:round(255*p{$1}.b)]" info:; }

echo "# size, side bands, Escape"
open_demo
eval "$(geometry)"
[ "${WIDTH:-0}x${HEIGHT:-0}" = 1920x1080 ] || fail "window is ${WIDTH:-?}x${HEIGHT:-?}, expected 1920x1080"
import -window root "$work/shot.png"
[ "$(region_max 240x1080+0+0)" = 0,0,0 ] || fail "left band is not black"
[ "$(region_max 240x1080+1680+0)" = 0,0,0 ] || fail "right band is not black"
# The view's border: its outermost 8 logical pixels, 14 screen pixels at scale 1.8.
[ "$(pixel 245,540)" = 0,150,255 ] || fail "left border of the view is $(pixel 245,540)"
[ "$(pixel 1674,540)" = 0,150,255 ] || fail "right border of the view is $(pixel 1674,540)"
[ "$(pixel 960,5)" = 0,150,255 ] || fail "top border of the view is $(pixel 960,5)"
escape_and_wait
[ "$status" = 0 ] || fail "Escape: status $status, expected 0 within $escape_wait_seconds s"

echo "# close request"
open_demo
"$x_close" "$demo_title" || fail "could not send the close request"
wait_exit "$escape_wait_seconds"
[ "$status" = 0 ] || fail "close request: status $status, expected 0 within $escape_wait_seconds s"

# Sends a piece of pointer input and waits until the demo has read it: the
# drag takes the pointer's place when the demo reads the press, not when it
# was made, so each step must be read before the next is made.
pointer() {
    xdotool "$@"
    frames_shown 6 || fail "no frames were shown after: xdotool $*"
}

echo "# dragging with each mouse button"
open_demo
for button in 1 3 2; do
    eval "$(geometry)"
    x0=$X y0=$Y
    pointer mousemove 700 500
    pointer mousedown "$button"
    pointer mousemove 750 520
    pointer mousemove 800 530
    pointer mouseup "$button"
    eval "$(geometry)"
    [ "$X,$Y" = "$((x0 + 100)),$((y0 + 30))" ] ||
        fail "button $button: window at $X,$Y, expected $((x0 + 100)),$((y0 + 30))"
    # After the release the window stays put when the mouse moves on.
    pointer mousemove 900 600
    eval "$(geometry)"
    [ "$X,$Y" = "$((x0 + 100)),$((y0 + 30))" ] || fail "button $button: window moved after release"
done
escape_and_wait
[ "$status" = 0 ] || fail "Escape after dragging: status $status"

[ "$failures" -eq 0 ] && echo "all window checks passed"
exit "$failures"
