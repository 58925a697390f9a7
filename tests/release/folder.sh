#!/usr/bin/env bash
# The release tools/make-release.sh made (without --video), as it lies in
# dist/release: the folder passes the release's checks (tools/check-release.sh,
# which the script ran before naming it), and beyond them the zip holds the
# folder's files byte for byte, the screenshot shows the frame's blue border,
# and the Linux program, started on this X display, shows the border too and
# ends with status 0 on Escape.
# Usage: folder.sh PROJECT_DIR WAIT_FRAMES ALSOFT_CONF
set -u
project=$1 wait_frames=$2
export ALSOFT_CONF=$3 LC_ALL=C
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null' EXIT
# Screen and screenshot pixel inside the frame's border, and the border's colour.
readonly border_x=245 border_y=540 border_colour=0,150,255

version=$(git -C "$project" describe --tags --always)
name=talix-$version
folder=$project/dist/release/$name
archive=$project/dist/release/$name.zip
[ -d "$folder" ] && [ -f "$archive" ] || { echo "FAIL: no $folder and $archive"; exit 1; }

bash "$project/tools/check-release.sh" "$folder" || fail "the release folder fails the release's checks"

# The archive: the folder's files under its name, byte for byte.
mapfile -t files < <(find "$folder" -mindepth 1 -printf '%f\n' | sort)
entries=$(unzip -Z1 "$archive" | tr '\n' ' ')
[ "$entries" = "$(printf '%s\n' "${files[@]}" | sed "s|^|$name/|" | tr '\n' ' ')" ] ||
    fail "the zip holds '$entries', the folder ${files[*]}"
for file in "${files[@]}"; do
    unzip -p "$archive" "$name/$file" | cmp -s - "$folder/$file" || fail "$file in the zip differs from the folder's"
done

[ "$(pixel "$folder/screenshot.png" "$border_x" "$border_y")" = "$border_colour" ] || fail "screenshot.png shows no frame border"

start_demo "$folder/talix-linux-x86_64"
if [ -z "$window" ]; then
    fail "talix-linux-x86_64 showed no window within $window_wait_seconds s"
else
    frames_shown 6 || fail "talix-linux-x86_64 showed no frames"
    shot=$(mktemp --suffix=.png)
    import -window root "$shot"
    border=$(pixel "$shot" "$border_x" "$border_y")
    rm -f "$shot"
    [ "$border" = "$border_colour" ] || fail "screen pixel ($border_x, $border_y) is $border, not the border's $border_colour"
    escape_and_wait
    [ "$status" = 0 ] || fail "after Escape: status $status, expected 0 within $escape_wait_seconds s"
fi
[ "$failures" -eq 0 ] && echo "ok: $name: the release's checks hold, the zip is the folder; border shown, Escape ended it with 0"
exit "$failures"
