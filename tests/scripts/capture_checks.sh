#!/usr/bin/env bash
# demo-capture: two captures give byte-identical pictures; a short video, named
# like a URL (take:2.mp4), has H.264 at 60 frames per second, an AAC stream and
# the frames asked for; and bad requests end with one line and status 2.
# Usage: capture_checks.sh DEMO_CAPTURE
set -u
capture=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "# determinism"
for run in a b; do
    "$capture" --out "$work/$run" --first 470 --last 480 2>/dev/null || fail "capture $run failed"
done
[ "$(ls "$work/a" | grep -c png)" = 11 ] || fail "expected 11 frames, got $(ls "$work/a" | grep -c png)"
for file in "$work"/a/*; do
    cmp -s "$file" "$work/b/$(basename "$file")" || fail "$(basename "$file") differs between runs"
done

echo "# video, under a name ffmpeg would read as a protocol's URL"
(cd "$work" && "$capture" --video take:2.mp4 --first 1 --last 30 2>/dev/null) || fail "video capture failed"
probe() { ffprobe -v error -count_frames -select_streams "$1" -show_entries "stream=$2" -of default=nw=1:nk=1 "file:$work/take:2.mp4"; }
[ "$(probe v codec_name)" = h264 ] || fail "video codec is $(probe v codec_name)"
[ "$(probe v r_frame_rate)" = 60/1 ] || fail "frame rate is $(probe v r_frame_rate)"
[ "$(probe v nb_read_frames)" = 30 ] || fail "video has $(probe v nb_read_frames) frames, expected 30"
[ "$(probe a codec_name)" = aac ] || fail "audio codec is $(probe a codec_name)"
[ ! -e "$work/take:2.mp4.audio.wav" ] || fail "the temporary audio file was left behind"

echo "# errors"
for args in "--out /proc/no-such-folder/x" "--frobnicate" "--first 0 --out $work/c" "--last 3 --first 5 --out $work/c"; do
    # shellcheck disable=SC2086
    message=$("$capture" $args 2>&1 >/dev/null); status=$?
    [ "$status" = 2 ] || fail "'$args': status $status, expected 2"
    [ "$(printf '%s\n' "$message" | wc -l)" = 1 ] || fail "'$args': expected one line, got: $message"
done
PATH=/nonexistent "$capture" --video "$work/x.mp4" --first 1 --last 2 2>/dev/null
[ $? = 2 ] || fail "a missing ffmpeg is not status 2"

[ "$failures" -eq 0 ] && echo "all capture checks passed"
exit "$failures"
