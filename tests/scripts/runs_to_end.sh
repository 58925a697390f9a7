#!/usr/bin/env bash
# The demo plays the whole tune and ends by itself with status 0 at the close
# cue (107 s), once with OpenAL Soft's null output and once with no usable
# output at all. Both runs share the display and go side by side.
# Usage: runs_to_end.sh DEMO NULL_CONF NONE_CONF
set -u
demo=$1
earliest=106.5 latest=109
pids=() names=() starts=()
for conf in "$2" "$3"; do
    ALSOFT_CONF=$conf timeout --kill-after=5 150 "$demo" >/dev/null 2>&1 &
    pids+=($!) names+=("$(basename "$conf")") starts+=("$(date +%s.%N)")
done
failures=0
for i in 0 1; do
    wait "${pids[$i]}"
    status=$?
    elapsed=$(echo "$(date +%s.%N) - ${starts[$i]}" | bc)
    if [ "$status" -ne 0 ]; then
        echo "FAIL (${names[$i]}): status $status after $elapsed s"; failures=$((failures + 1))
    elif [ "$(echo "$elapsed < $earliest || $elapsed > $latest" | bc)" = 1 ]; then
        echo "FAIL (${names[$i]}): ended after $elapsed s, expected $earliest to $latest"; failures=$((failures + 1))
    else
        echo "ok (${names[$i]}): ended by itself with status 0 after $elapsed s"
    fi
done
exit "$failures"
