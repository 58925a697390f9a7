#!/usr/bin/env bash
# The ARM build draws what the x86 build draws: two of the golden frames
# (tests/golden/frames.sha256: 90, the title and the first stars; 760, the
# main scene: the bars, the cloud, the logo's wave and the scroller's first
# letter), rendered by the static arm64
# demo-capture under qemu's user-mode emulator in a Debian 12 arm64 desktop
# root, whose Mesa is the one the fingerprints were taken with (llvmpipe,
# Mesa 22.3.6, LLVM 15), and by the static x86 demo-capture on this machine.
# The x86 frames must have their fingerprints (else this machine's renderer
# is not the golden one and the test is skipped). Each ARM frame must have
# its fingerprint too, or differ from the x86 frame by at most
# most_channel_difference in any channel of any pixel: llvmpipe's code for
# aarch64 (128-bit NEON vectors) and for x86_64 (256-bit AVX2) rounds an
# 8-bit product now and then one step apart, and a text pixel's colour goes
# through two of them (the glyph's coverage times the vertex colour, then the
# blend by that alpha). Measured: frame 90 has 1037 pixels one step apart,
# frame 760 561 pixels, at most two steps, all on the scroller's glyph edges
# and all darker on ARM (docs/arm.md).
# Usage: arm64_frames.sh PROJECT_DIR GOLDEN_FILE ROOT_DIR
set -u
project=$1 golden=$2 root=$3
export LC_ALL=C
script_name=arm64_frames.sh
# shellcheck source=../../tools/debian-sources.sh
. "$project/tools/debian-sources.sh"
# shellcheck source=desktop_root.sh
. "$(dirname "$0")/desktop_root.sh"

# Frames as demo-capture's --first, --last and --every take them: each run
# writes golden frames only. Early ones, because under emulation the capture
# steps through about 6 frames a second, drawn or not (the music is rendered
# for every frame): frame 760 takes about two minutes.
readonly frame_runs=("90 760 670")
# Two steps of an 8-bit channel: one rounding in each of two products.
readonly most_channel_difference=2

need_root "making the Debian 12 arm64 root (debootstrap)"
command -v qemu-aarch64-static >/dev/null || { echo "FAIL: no qemu-aarch64-static (tools/release-packages.txt has it)"; exit 1; }
x86_capture=$project/build-linux-static/demo/demo-capture
arm_capture=$project/build-linux-static/arm64/demo/demo-capture
for program in "$x86_capture" "$arm_capture"; do
    [ -x "$program" ] || { echo "FAIL: no $program (tools/make-release.sh builds it)"; exit 1; }
done
make_desktop_root "$root" bookworm arm64 || exit 1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/x86" "$work/arm64" "$work/home"
# Where the frames of a failure are kept.
kept=$(dirname "$root")/arm64-frames
rm -rf "$kept"

# The SHA-256 of a picture's RGBA pixels, as the golden file has it.
fingerprint() { convert "$1" -depth 8 rgba:- | sha256sum | awk '{ print $1 }'; }
golden_of() { awk -v frame="$1" '$1 == frame { print $2 }' "$golden"; }

emulate "$root" "$work/home" "$arm_capture"
for run in "${frame_runs[@]}"; do
    read -r first last every <<<"$run"
    range=(--logical --first "$first" --last "$last" --every "$every")
    "$x86_capture" --out "$work/x86" "${range[@]}" >"$work/x86.log" 2>&1 ||
        { cat "$work/x86.log"; echo "FAIL: the x86 demo-capture failed"; exit 1; }
    started=$(date +%s.%N)
    env -i DISPLAY="$DISPLAY" "${emulated[@]}" --out "$work/arm64" "${range[@]}" >"$work/arm64.log" 2>&1 ||
        { cat "$work/arm64.log"; echo "FAIL: the arm64 demo-capture failed under emulation"; exit 1; }
    echo "arm64 frames $first to $last, every $every: $(echo "$(date +%s.%N) - $started" | bc) s under emulation"
done

exact=0
for run in "${frame_runs[@]}"; do
    read -r first last every <<<"$run"
    for frame in $(seq "$first" "$every" "$last"); do
        name=$(printf 'frame-%06d.png' "$frame")
        expected=$(golden_of "$frame")
        [ -n "$expected" ] || { fail "frame $frame has no fingerprint in $golden"; continue; }
        if [ "$(fingerprint "$work/x86/$name")" != "$expected" ]; then
            echo "SKIP: the x86 frame $frame has not its golden fingerprint: this machine's OpenGL is not the golden renderer ($(sed -n 's/^# renderer: //p' "$golden"))"
            exit "$skipped"
        fi
        if [ "$(fingerprint "$work/arm64/$name")" = "$expected" ]; then
            exact=$((exact + 1))
            continue
        fi
        # Peak absolute error, "QUANTUM (NORMALISED)"; the count of pixels that differ.
        peak=$(compare -metric PAE "$work/x86/$name" "$work/arm64/$name" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
        largest=$(printf '%.0f' "$(echo "$peak * 255" | bc -l)")
        differing=$(compare -metric AE "$work/x86/$name" "$work/arm64/$name" null: 2>&1)
        if [ "$largest" -le "$most_channel_difference" ]; then
            echo "ok: frame $frame: $differing pixels differ from x86, by at most $largest in a channel"
        else
            mkdir -p "$kept"
            cp "$work/arm64/$name" "$kept/arm64-$name"
            cp "$work/x86/$name" "$kept/x86-$name"
            fail "frame $frame: $differing pixels differ from x86, by up to $largest in a channel (most allowed: $most_channel_difference; both frames are in $kept)"
        fi
    done
done
[ "$failures" -eq 0 ] && echo "ok: $exact ARM frames have their golden fingerprints, the others are within $most_channel_difference of x86's"
exit "$failures"
