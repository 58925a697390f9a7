#!/usr/bin/env bash
# The demo plays the whole tune and ends by itself with status 0 at the close
# cue (107 s), once with OpenAL Soft's null output, once with no usable
# output at all, and once built with a module that cannot be decoded (it
# must keep the timeline on its clock, not end at once); the three runs share
# an X display of their own (with-xvfb.sh) and go side by side. The first run
# also shows that memory stays flat over the run (resident size at 20 s and at
# 100 s), that the music is released before the window, and that the close
# cue's frame is the last one drawn.
# Usage: runs_to_end.sh DEMO NULL_CONF NONE_CONF RELEASE_ORDER_LIBRARY DEMO_WITH_CORRUPT_MODULE
set -u
# shellcheck source=preload.sh
. "$(dirname "$0")/preload.sh"
demo=$1 release_lib=$4 corrupt_module_demo=$5
# Seconds from the program's start to its end. The close cue comes 106.9 s
# after the music starts, and the music starts when start-up is done: never
# earlier, so a demo that closes before its cue fails; later by the start-up
# time, which three demos starting at once on a busy machine stretch to a few
# seconds. A demo that does not end at its cue runs on until killed at 150 s.
earliest=106.5 latest=116
# Resident growth between 20 s and 100 s, in kB: measured under 0.1 MB; a leak
# of 1 kB a frame (4800 frames) would add 4.7 MB. Smaller leaks are the
# sanitizer build's to find.
most_growth_kb=4096
log=$(mktemp)
trap 'rm -f "$log"' EXIT
pids=() names=() starts=()
start_run() {  # NAME CONF PROGRAM [ENV...]
    local name=$1 conf=$2 program=$3
    shift 3
    env ALSOFT_CONF="$conf" "$@" timeout --kill-after=5 150 "$program" >/dev/null 2>&1 &
    pids+=($!) names+=("$name") starts+=("$(date +%s.%N)")
}
preload_env "$release_lib"
start_run "$(basename "$2")" "$2" "$demo" RELEASE_LOG="$log" "${preload[@]}"
start_run "$(basename "$3")" "$3" "$demo"
start_run "corrupt module" "$2" "$corrupt_module_demo"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The demo itself is the child of timeout.
resident_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$(pgrep -P "${pids[0]}" | head -n 1)/status" 2>/dev/null; }
sleep 20
early=$(resident_kb)
sleep 80
late=$(resident_kb)
if [ -z "$early" ] || [ -z "$late" ]; then
    fail "could not read the resident size at 20 s ($early kB) and 100 s ($late kB)"
else
    echo "resident size: $early kB at 20 s, $late kB at 100 s"
    [ $((late - early)) -lt "$most_growth_kb" ] || fail "resident size grew by $((late - early)) kB between 20 s and 100 s"
fi

for i in 0 1 2; do
    wait "${pids[$i]}"
    status=$?
    elapsed=$(echo "$(date +%s.%N) - ${starts[$i]}" | bc)
    if [ "$status" -ne 0 ]; then
        fail "(${names[$i]}): status $status after $elapsed s"
    elif [ "$(echo "$elapsed < $earliest || $elapsed > $latest" | bc)" = 1 ]; then
        fail "(${names[$i]}): ended after $elapsed s, expected $earliest to $latest"
    else
        echo "ok (${names[$i]}): ended by itself with status 0 after $elapsed s"
    fi
done

# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
if music_released_before_window "$log" && nothing_drawn_after_close "$log"; then
    echo "ok: the music was released before the window, and nothing was drawn after the close cue"
else
    fail "release order at the close cue: $(tr '\n' ';' <"$log")"
fi
exit "$failures"
