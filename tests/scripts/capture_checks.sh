#!/usr/bin/env bash
# demo-capture: two captures give byte-identical pictures; a short video, named
# like a URL (take:2.mp4), has H.264 at 60 frames per second tagged BT.709
# limited range, AAC-LC stereo at 48 kHz and the frames asked for, the same
# pictures as the PNG frames within the encoder's loss; a 3840 x 2160 video is
# 2160p60; and bad requests end with one line and status 2 (ffmpeg's failures:
# capture_failures.sh).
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
# Frames 461 to 490: the main scene starts at 477, so a picture one frame off
# or upside down is far from its PNG.
(cd "$work" && "$capture" --video take:2.mp4 --first 461 --last 490 2>/dev/null) || fail "video capture failed"
probe() { ffprobe -v error -count_frames -select_streams "$1" -show_entries "stream=$2" -of default=nw=1:nk=1 "file:${3:-$work/take:2.mp4}"; }
[ "$(probe v codec_name)" = h264 ] || fail "video codec is $(probe v codec_name)"
[ "$(probe v r_frame_rate)" = 60/1 ] || fail "frame rate is $(probe v r_frame_rate)"
[ "$(probe v nb_read_frames)" = 30 ] || fail "video has $(probe v nb_read_frames) frames, expected 30"
for tag in "color_space bt709" "color_primaries bt709" "color_transfer bt709" "color_range tv" "pix_fmt yuv420p"; do
    set -- $tag
    [ "$(probe v "$1")" = "$2" ] || fail "video $1 is '$(probe v "$1")', expected $2"
done
for field in "codec_name aac" "profile LC" "sample_rate 48000" "channels 2"; do
    set -- $field
    [ "$(probe a "$1")" = "$2" ] || fail "audio $1 is '$(probe a "$1")', expected $2"
done
[ ! -e "$work/take:2.mp4.audio.wav" ] || fail "the temporary audio file was left behind"
[ ! -e "$work/take:2.partial.mp4" ] || fail "the video was left under its partial name"

# The video's frames 470 to 480 against the PNGs of the same frames, luma by
# luma (the PNGs converted with the video's matrix): each close, as only the
# encoder's loss parts them.
lowest=$(ffmpeg -hide_banner -nostats -i "file:$work/take:2.mp4" -pattern_type glob -i "$work/a/frame-*.png" \
    -filter_complex "[0:v]select='between(n,9,19)',settb=1/60,setpts=N,extractplanes=y[v];
                     [1:v]scale=out_color_matrix=bt709:out_range=tv,format=yuv420p,settb=1/60,setpts=N,extractplanes=y[p];
                     [v][p]ssim=stats_file=-" -f null - 2>/dev/null |
    awk '/^n:/ { n++; for (i = 1; i <= NF; i++) if ($i ~ /^Y:/) { y = substr($i, 3) + 0; if (n == 1 || y < low) low = y } }
         END { if (n == 11) print low; else print "frames:" n }')
awk -v low="$lowest" 'BEGIN { exit !(low + 0 >= 0.99) }' || fail "video frames 470 to 480 against their PNGs: lowest SSIM (Y) $lowest, expected 0.99 or more"

echo "# a 3840 x 2160 video"
"$capture" --video "$work/big.mp4" --size 3840x2160 --first 1 --last 6 2>/dev/null || fail "4K video capture failed"
[ "$(probe v width "$work/big.mp4")x$(probe v height "$work/big.mp4")" = 3840x2160 ] || fail "4K video is not 3840x2160"
[ "$(probe v r_frame_rate "$work/big.mp4")" = 60/1 ] || fail "4K video's frame rate is $(probe v r_frame_rate "$work/big.mp4")"
[ "$(probe v nb_read_frames "$work/big.mp4")" = 6 ] || fail "4K video has $(probe v nb_read_frames "$work/big.mp4") frames, expected 6"

echo "# errors"
for args in "--out /proc/no-such-folder/x" "--frobnicate" "--first 0 --out $work/c" "--last 3 --first 5 --out $work/c" \
            "--size 3841x2160 --out $work/c" "--size 4k --out $work/c" "--size 1920x1080 --logical --out $work/c"; do
    # shellcheck disable=SC2086
    message=$("$capture" $args 2>&1 >/dev/null); status=$?
    [ "$status" = 2 ] || fail "'$args': status $status, expected 2"
    [ "$(printf '%s\n' "$message" | wc -l)" = 1 ] || fail "'$args': expected one line, got: $message"
done

[ "$failures" -eq 0 ] && echo "all capture checks passed"
exit "$failures"
