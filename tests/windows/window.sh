#!/usr/bin/env bash
# demo.exe under Wine, with no audio device: it opens its fullscreen window
# and draws (the blue border around the 4:3 view, black side bands), and
# Escape ends it with status 0.
# Usage: window.sh DEMO.exe WORK_DIR WAIT_FRAMES
set -u
demo=$1 wait_frames=$3
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../scripts/lib.sh"
begin_wine_test "$2"
no_sound_server "$work"

# The colour of one screen pixel, as "r,g,b".
pixel() {
    convert "$shot" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

start_demo sh -c 'exec wine "$0" 2>"$1"' "$demo" "$work/window.log"
[ -n "$window" ] || { fail "no window appeared within $window_wait_seconds s"; exit "$failures"; }
frames_shown 6 || fail "no frames were shown"
shot=$work/window.png
import -window root "$shot"
# Screen pixels: the view spans x 240..1679, its border is 14 pixels wide.
for at in "245 540" "1675 540" "960 4" "960 1076"; do
    # shellcheck disable=SC2086
    [ "$(pixel $at)" = "0,150,255" ] || fail "border pixel at ($at) is $(pixel $at), not 0,150,255"
done
for at in "100 540" "1800 540"; do
    # shellcheck disable=SC2086
    [ "$(pixel $at)" = "0,0,0" ] || fail "side band pixel at ($at) is $(pixel $at), not black"
done
escape_and_wait
[ "$status" = 0 ] || fail "after Escape: status $status, expected 0 within $escape_wait_seconds s"
[ "$failures" -eq 0 ] && echo "ok: window with border and side bands; Escape ended it with status 0"
exit "$failures"
