#!/usr/bin/env bash
# The release's ARM program, talix-linux-arm64, on this x86 machine: run by
# qemu's user-mode emulator (qemu-aarch64-static, called directly; nothing is
# registered with the kernel) in a clean Debian 11 arm64 desktop root
# (tests/release/desktop_root.sh: no SFML, libopenmpt or FreeType; glibc
# 2.31, Mesa's llvmpipe), it plays the whole demo and ends by itself with
# status 0 at the close cue, twice side by side: with OpenAL Soft's null
# output on this test's X display, where it must also show the main scene
# (the border, and both bars' lines), and with no usable output at all on an X display of its own. Under
# emulation it draws only a few frames a second; the music clock keeps time.
# Usage: arm64_demo.sh PROJECT_DIR WAIT_FRAMES ROOT_DIR NULL_CONF NONE_CONF
set -u
project=$1 wait_frames=$2 root=$3 null_conf=$4 none_conf=$5
export LC_ALL=C
window_wait_seconds=60
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
script_name=arm64_demo.sh
# shellcheck source=../../tools/debian-sources.sh
. "$project/tools/debian-sources.sh"
# shellcheck source=desktop_root.sh
. "$(dirname "$0")/desktop_root.sh"

# Seconds from the start to the window under emulation (measured: 2.5 s),
# and from the start to the end: the close cue comes 106.9 s after the music
# starts, which is after start-up; under emulation start-up took 10 to 27 s
# (the dots' masks are measured then, and llvmpipe compiles its shaders:
# the runs ended 117 to 134 s after the start, the later ones with the other
# emulated release test beside them on two cores), and a frame being drawn at
# the cue (a second or two) ends it later still. A demo that misses its cue
# is killed at kill_seconds (window_wait_seconds is set above, before lib.sh).
readonly earliest=106.5 latest=170 kill_seconds=220
# When the main scene is surely on the screen: the drop comes at 8 s of the
# music, the bars have settled by 10 s; start-up comes before.
readonly main_scene_seconds=30
# A screen pixel inside the frame's border, and its colour. The column where
# the bars' lines are looked for: just inside the border, where no text goes.
# A line is 10 logical pixels high, 18 on the screen, and moves with its bar.
readonly border_x=245 border_y=540 border_colour=0,150,255
readonly line_x=262 screen_height=1080 least_line_rows=10

# "TOP BOTTOM": how many rows of the column line_x, in the upper and the
# lower half of the screen shot PICTURE, have the bars' lines' colour (100,
# 100, 255 at the bars' opacity: red = green, blue over twice red). Before
# the main scene there are none.
line_rows() {
    convert "$1" -crop "1x$screen_height+$line_x+0" +repage -depth 8 txt:- |
        sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
        awk -v half=$((screen_height / 2)) '
            $2 == $3 && $2 > 0 && $4 > 2 * $2 { if ($1 < half) top++; else bottom++ }
            END { print top + 0, bottom + 0 }'
}

need_root "making the Debian 11 arm64 root (debootstrap)"
command -v qemu-aarch64-static >/dev/null || { echo "FAIL: no qemu-aarch64-static (tools/release-packages.txt has it)"; exit 1; }
version=$(git -C "$project" describe --tags --always)
folder=$project/dist/release/talix-$version
program=$folder/talix-linux-arm64
[ -f "$program" ] || { echo "FAIL: no $program"; exit 1; }
make_desktop_root "$root" bullseye arm64 || exit 1
check_clean_root "$root" || exit 1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
pid= quiet_pid=
trap '[ -n "$pid" ] && kill -9 "$pid"; [ -n "$quiet_pid" ] && kill "$quiet_pid"; rm -rf "$work"' EXIT
mkdir "$work/home-null" "$work/home-none"

# The run with no output, on a display of its own; its status comes back
# through with-xvfb.sh.
emulate "$root" "$work/home-none" "$program" ALSOFT_CONF="$none_conf"
(
    start=$(date +%s.%N)
    timeout --kill-after=5 "$kill_seconds" bash "$project/tools/with-xvfb.sh" \
        bash -c 'exec env -i DISPLAY="$DISPLAY" "$@"' _ "${emulated[@]}" >"$work/none.log" 2>&1
    echo "$? $(echo "$(date +%s.%N) - $start" | bc)" >"$work/none.result"
) &
quiet_pid=$!

emulate "$root" "$work/home-null" "$program" ALSOFT_CONF="$null_conf"
start=$(date +%s.%N)
start_demo env -i DISPLAY="$DISPLAY" "${emulated[@]}"
if [ -z "$window" ]; then
    fail "talix-linux-arm64 showed no window within $window_wait_seconds s"
else
    echo "window after $(echo "$(date +%s.%N) - $start" | bc) s"
    sleep "$(echo "$main_scene_seconds - ($(date +%s.%N) - $start)" | bc | sed 's/^-.*/0/')"
    "$wait_frames" "$window" 2 "$window_wait_seconds" || fail "talix-linux-arm64 drew no frames in the main scene"
    import -window root "$work/shot.png"
    border=$(pixel "$work/shot.png" "$border_x" "$border_y")
    [ "$border" = "$border_colour" ] || fail "screen pixel ($border_x, $border_y) is $border, not the border's $border_colour"
    read -r top bottom <<<"$(line_rows "$work/shot.png")"
    [ "$top" -ge "$least_line_rows" ] && [ "$bottom" -ge "$least_line_rows" ] ||
        fail "at $main_scene_seconds s no main scene: the bars' lines take $top rows above and $bottom below in column $line_x, not $least_line_rows each"
fi

# Checks how (STATUS) and when (ELAPSED seconds after its start) run NAME ended.
check_end() {
    local name=$1 status=$2 elapsed=$3
    if [ "$status" != 0 ]; then
        fail "($name): status $status after $elapsed s"
    elif [ "$(echo "$elapsed < $earliest || $elapsed > $latest" | bc)" = 1 ]; then
        fail "($name): ended after $elapsed s, expected $earliest to $latest"
    else
        echo "ok ($name): ended by itself with status 0 after $elapsed s"
    fi
}
wait_exit "$((kill_seconds - main_scene_seconds))"
check_end "null output" "$status" "$(echo "$(date +%s.%N) - $start" | bc)"
wait "$quiet_pid"
quiet_pid=
read -r quiet_status quiet_elapsed <"$work/none.result"
check_end "no output" "$quiet_status" "$quiet_elapsed"
[ "$failures" -eq 0 ] || { echo "--- no output:"; tail -n 20 "$work/none.log"; }
[ "$failures" -eq 0 ] && echo "ok: talix-linux-arm64 under emulation in a clean Debian 11 arm64 root showed the main scene and ended at its close cue, with and without sound"
exit "$failures"
