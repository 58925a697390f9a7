#!/usr/bin/env bash
# The release folder tools/make-release.sh made (without --video): every file
# there and nothing else, the checksums true, the texts within their sizes, the
# zip holding the same files, and the Linux program loading only libraries
# every desktop has; started on this X display it shows the frame's blue
# border and ends with status 0 on Escape.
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

version=$(git -C "$project" describe --tags --always)
name=talix-$version
folder=$project/dist/release/$name
archive=$project/dist/release/$name.zip
[ -d "$folder" ] && [ -f "$archive" ] || { echo "FAIL: no $folder and $archive"; exit 1; }

expected="LICENSES.txt SHA256SUMS file_id.diz screenshot.png talix-linux-x86_64 talix.exe talix.nfo"
present=$(find "$folder" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ')
[ "$present" = "$expected " ] || fail "the folder holds '$present', expected '$expected'"

(cd "$folder" && sha256sum --quiet --strict -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
listed=$(awk '{ print $2 }' "$folder/SHA256SUMS" | tr '\n' ' ')
[ "$listed" = "${expected/SHA256SUMS /} " ] || fail "SHA256SUMS lists '$listed', not every other file"
for program in talix.exe talix-linux-x86_64; do
    grep -qx "    $(sha256sum "$folder/$program" | awk '{ print $1 }')" "$folder/talix.nfo" ||
        fail "talix.nfo does not give $program's SHA-256"
done

# The archive: the folder's files under its name, byte for byte.
entries=$(unzip -Z1 "$archive" | tr '\n' ' ')
[ "$entries" = "$(for file in $expected; do printf '%s/%s ' "$name" "$file"; done)" ] || fail "the zip holds '$entries'"
for file in $expected; do
    unzip -p "$archive" "$name/$file" | cmp -s - "$folder/$file" || fail "$file in the zip differs from the folder's"
done

! grep -q '[^ -~]' "$folder/talix.nfo" || fail "talix.nfo is not plain printable ASCII"
[ -z "$(awk 'length > 80' "$folder/talix.nfo")" ] || fail "talix.nfo is wider than 80 columns"
[ "$(wc -l <"$folder/file_id.diz")" -le 10 ] && [ -z "$(awk 'length > 45' "$folder/file_id.diz")" ] ||
    fail "file_id.diz is over 10 lines of 45 characters"

# The colour of one pixel of a picture, as "r,g,b".
pixel() {
    convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}
[ "$(identify -format '%w x %h' "$folder/screenshot.png")" = "1920 x 1080" ] || fail "screenshot.png is not 1920 x 1080"
[ "$(pixel "$folder/screenshot.png" 245 540)" = 0,150,255 ] || fail "screenshot.png shows no frame border"

bash "$project/tools/check-linux-program.sh" "$folder/talix-linux-x86_64" || fail "talix-linux-x86_64 loads other libraries"

start_demo "$folder/talix-linux-x86_64"
if [ -z "$window" ]; then
    fail "talix-linux-x86_64 showed no window within $window_wait_seconds s"
else
    frames_shown 6 || fail "talix-linux-x86_64 showed no frames"
    shot=$(mktemp --suffix=.png)
    import -window root "$shot"
    border=$(pixel "$shot" 245 540)
    rm -f "$shot"
    [ "$border" = 0,150,255 ] || fail "screen pixel (245, 540) is $border, not the border's 0,150,255"
    escape_and_wait
    [ "$status" = 0 ] || fail "after Escape: status $status, expected 0 within $escape_wait_seconds s"
fi
[ "$failures" -eq 0 ] && echo "ok: $name: every file, true checksums, desktop libraries only; border shown, Escape ended it with 0"
exit "$failures"
