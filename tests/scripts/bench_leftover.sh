#!/usr/bin/env bash
# demo-capture --bench --every K times each timed frame alone: what OpenGL
# still had to do for the untimed frames before it is done before its timer
# starts. The gl_faults library makes every draw call cost the driver a fixed
# time, paid at the next glFinish, as a driver that draws behind the
# program's back does: timed every 4th frame, the frames must cost what they
# cost timed one after another, not four frames' worth.
# Usage: bench_leftover.sh DEMO_CAPTURE GL_FAULTS_LIBRARY
set -u
capture=$1
gl_faults=$2
# Per draw call: the opening's frames make about seventy, so that the cost
# laid on is far above the drawing itself even on a busy machine.
readonly draw_cost_us=1000
# Timing every 4th frame with the leftover counted shows about 4 times the
# median of timing every frame; timed alone, about 1.
readonly allowed_ratio=2

# shellcheck source=preload.sh
. "$(dirname "$0")/preload.sh"
preload_env "$gl_faults"

median_ms() {
    env GL_FAULT_DRAW_US=$draw_cost_us "${preload[@]}" "$capture" --bench --logical --first 1 --last 40 \
        --every "$1" 2>/dev/null | sed -n 's/^overall: median \([0-9.]*\) ms.*/\1/p'
}
every_frame=$(median_ms 1)
every_fourth=$(median_ms 4)
echo "median with every frame timed: $every_frame ms; with every 4th: $every_fourth ms"
[ -n "$every_frame" ] && [ -n "$every_fourth" ] || { echo "FAIL: the bench printed no median"; exit 1; }
if ! awk -v one="$every_frame" -v four="$every_fourth" -v ratio="$allowed_ratio" \
        'BEGIN { exit !(four + 0 < ratio * one) }'; then
    echo "FAIL: timing every 4th frame counts the frames drawn untimed in between"
    exit 1
fi
echo "the bench times each timed frame alone"
