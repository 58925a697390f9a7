#!/usr/bin/env bash
# Makes the whole demo's 1920 x 1080 video with today's capture and with the
# one in build/, one after the other in the same run, and prints for each the
# seconds, frames per second, file size, SSIM and PSNR of the luma against
# lossless frames (64 of them: every 100th), and the CPU time used (user and
# system, ffmpeg included) as a share of the two cores. Today's capture is
# built from git revision BASELINE (default: the last commit before the
# capture's colour and speed work). With --4k it also times the new capture
# at 3840 x 2160 and checks that ffprobe reads a 2160p60 video.
#
# Wall-clock figures depend on what else the machine is doing: the load
# average is printed before and after; compare rows of the same run.
# Usage: tools/bench-video.sh [--4k] [--baseline REV] [--new PATH] [--keep DIR] [--last N]
# (--last N: only frames 1 to N, for a quick try of the script itself)
# Needs a DISPLAY, or runs under tools/with-xvfb.sh; and ffmpeg, cmake, git.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Before the options are read: they are passed on whole.
if [ -z "${DISPLAY:-}" ]; then
    exec "$root/tools/with-xvfb.sh" "$0" "$@"
fi

baseline=fcdb4fb
new=$root/build/demo-capture
keep=
with4k=0
last=()
while [ $# -gt 0 ]; do
    case $1 in
        --4k) with4k=1 ;;
        --baseline) baseline=$2; shift ;;
        --new) new=$(realpath "$2"); shift ;;
        --keep) keep=$(realpath -m "$2"); shift ;;
        --last) last=(--last "$2"); shift ;;
        *) echo "usage: $0 [--4k] [--baseline REV] [--new PATH] [--keep DIR] [--last N]" >&2; exit 2 ;;
    esac
    shift
done
[ -x "$new" ] || { echo "no capture program at $new: build first" >&2; exit 2; }

work=${keep:-$(mktemp -d)}
mkdir -p "$work"
[ -n "$keep" ] || trap 'rm -rf "$work"' EXIT
log=$work/bench.log
: >"$log"

Every=100   # one lossless frame in this many, from frame 100: 64 frames over the demo

echo "# building today's capture from $baseline" >&2
rm -rf "$work/baseline-src"
mkdir -p "$work/baseline-src"
git -C "$root" archive "$baseline" | tar -x -C "$work/baseline-src"
cmake -S "$work/baseline-src" -B "$work/baseline-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_TESTS=OFF >>"$log"
cmake --build "$work/baseline-build" -j"$(nproc)" --target demo-capture >>"$log"
today=$work/baseline-build/demo-capture

echo "# lossless frames" >&2
"$new" --out "$work/lossless" --first "$Every" --every "$Every" "${last[@]}" 2>>"$log"
rm -f "$work/lossless/audio.wav"
frames=$(ls "$work/lossless" | wc -l)

# Luma of the video's chosen frames against the luma of the lossless frames,
# converted with the matrix the video declares (none declared: BT.601, as
# ffmpeg assumes when it makes such a video).
quality() {
    local video=$1 matrix
    matrix=$(ffprobe -v error -select_streams v:0 -show_entries stream=color_space -of default=nw=1:nk=1 "file:$video")
    [ "$matrix" = bt709 ] || matrix=bt601
    ffmpeg -hide_banner -nostats -i "file:$video" -pattern_type glob -i "$work/lossless/frame-*.png" -filter_complex \
        "[0:v]select='not(mod(n+1,$Every))',settb=1/60,setpts=N,extractplanes=y,split[v1][v2];
         [1:v]scale=out_color_matrix=$matrix:out_range=tv,format=yuv420p,settb=1/60,setpts=N,extractplanes=y,split[r1][r2];
         [v1][r1]ssim;[v2][r2]psnr" -f null - 2>&1 |
        awk '/SSIM/ { for (i = 1; i <= NF; i++) if ($i ~ /^Y:/) ssim = substr($i, 3) }
             /PSNR/ { for (i = 1; i <= NF; i++) if ($i ~ /^y:/) psnr = substr($i, 3) }
             END { printf "%.4f %.1f", ssim, psnr }'
}

rows=()
# run NAME PROGRAM SIZE [ARGUMENTS...]: one whole-demo video of SIZE, timed
# with its children.
run() {
    local name=$1 program=$2 size=$3 video=$work/$1.mp4 times seconds user system cpu fps bytes frames_made q
    shift 3
    echo "# $name: the whole demo at $size" >&2
    TIMEFORMAT='%R %U %S'
    times=$( { time "$program" --video "$video" "${last[@]}" "$@" 2>>"$log" >/dev/null; } 2>&1 ) ||
        { echo "$name: the capture failed (see $log)" >&2; exit 1; }
    read -r seconds user system <<<"$times"
    frames_made=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
                  -of default=nw=1:nk=1 "file:$video")
    fps=$(awk -v f="$frames_made" -v s="$seconds" 'BEGIN { printf "%.1f", f / s }')
    cpu=$(awk -v u="$user" -v s="$system" -v w="$seconds" 'BEGIN { printf "%.0f", 100 * (u + s) / w }')
    bytes=$(stat -c %s "$video")
    if [ "$size" = 1920x1080 ]; then
        q=$(quality "$video")
    else
        q="- -"
    fi
    rows+=("$(printf '| %-8s | %9s | %7.1f | %5s | %7.1f | %7s | %7s | %4s %% |' "$name" "$size" "$seconds" "$fps" \
              "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" ${q} "$cpu")")
    echo "${rows[-1]}" >&2
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
run today "$today" 1920x1080
run new "$new" 1920x1080
if [ "$with4k" = 1 ]; then
    run new-4k "$new" 3840x2160 --size 3840x2160
    echo "2160p video: $(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,r_frame_rate,color_space \
                         -of compact=nk=1:p=0 "file:$work/new-4k.mp4")"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| capture  | size      | seconds |   fps |    MB   | SSIM(Y) | PSNR(Y) |  CPU  |"
echo "|----------|-----------|--------:|------:|--------:|--------:|--------:|------:|"
for row in "${rows[@]}"; do
    echo "$row"
done
echo
echo "SSIM and PSNR: luma of $frames frames (every ${Every}th) against the lossless frames; CPU: user and system time, ffmpeg's included, over the wall-clock time (200 % is both cores)."
