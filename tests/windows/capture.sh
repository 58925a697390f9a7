#!/usr/bin/env bash
# demo-capture.exe under Wine draws what the Linux build draws: the opening
# frames 1 to 17, before any star shows, pixel for pixel; and a main-scene
# frame wherever no star or cloud dot can stand (the border, both bars with
# the logo between the cloud's copies, the bar lines and the scroller), since
# Windows' rand() places stars and cloud points elsewhere.
# Usage: capture.sh DEMO-CAPTURE.exe LINUX_DEMO_CAPTURE WORK_DIR
set -u
windows_capture=$1 linux_capture=$2
main_scene_frame=1500
. "$(dirname "$0")/lib.sh"
begin_wine_test "$3"
no_sound_server "$work"

rm -rf "$work/capture-windows" "$work/capture-linux"
mkdir -p "$work/capture-windows" "$work/capture-linux"
for run in "opening 1 17" "scene $main_scene_frame $main_scene_frame"; do
    set -- $run
    wine "$windows_capture" --out "$work/capture-windows/$1" --logical --first "$2" --last "$3" >/dev/null 2>"$work/capture-windows-$1.log" ||
        fail "demo-capture.exe $1: status $? ($(tail -n 1 "$work/capture-windows-$1.log"))"
    "$linux_capture" --out "$work/capture-linux/$1" --logical --first "$2" --last "$3" >/dev/null 2>&1 ||
        fail "Linux demo-capture $1: status $?"
done

# Pixels that differ between the two pictures of one frame, within a region
# WIDTHxHEIGHT+X+Y of the logical 800 x 600 view.
differing() {
    convert "$work/capture-windows/$1" -crop "$2" +repage "$work/region-windows.png"
    convert "$work/capture-linux/$1" -crop "$2" +repage "$work/region-linux.png"
    compare -metric AE "$work/region-windows.png" "$work/region-linux.png" null: 2>&1
}

for frame in $(seq 1 17); do
    name=opening/$(printf 'frame-%06d.png' "$frame")
    different=$(differing "$name" 800x600+0+0)
    [ "$different" = 0 ] || fail "frame $frame: $different pixels differ from the Linux picture"
done
# Regions without stars or cloud dots in a main-scene frame: the top bar
# between the cloud's copies (logo, bar line), the bottom bar line, bar and
# scroller, and the side strips of the border.
name=scene/$(printf 'frame-%06d.png' "$main_scene_frame")
for region in 368x130+216+0 800x130+0+470 8x600+0+0 8x600+792+0; do
    different=$(differing "$name" "$region")
    [ "$different" = 0 ] || fail "frame $main_scene_frame, region $region: $different pixels differ from the Linux picture"
done
[ "$failures" -eq 0 ] && echo "ok: frames 1 to 17 and the star-free parts of frame $main_scene_frame match Linux"
exit "$failures"
