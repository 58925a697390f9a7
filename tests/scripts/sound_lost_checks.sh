# What the tests of a sound server lost mid-song require of each run's result
# (sound_lost_run.sh). Source it; sets fault_seconds, and
# check_sound_lost_runs DIR FAULT... checks DIR/FAULT for each fault given
# (kill, stop) and exits with the number of failures.

# Seconds into the music when the server goes.
readonly fault_seconds=20
# The loop's own time from the first frame to the close cue, as the demo
# reports it: 106.9 s of music, and the music runs in real time before the
# fault (on what the sink has played: a busy machine's underruns make it lag
# by a little) and after it (on the steady clock, from the last frame heard:
# a count that stops is waited for a second first, a frozen server's or a
# killed one's under Wine; one that runs off is not). A clock that stopped
# with the sound never gets there; one that ran off with a broken device's
# count gets there early.
readonly least_loop_seconds=106.5 most_loop_seconds=115
# Seconds from the window closing to the process's end: releasing the music
# and the window. A release that waits on the frozen server takes 30 s.
readonly most_exit_seconds=5

check_sound_lost_runs() {
    local failures=0 fault status exit_seconds report loop dir=$1
    shift
    for fault in "$@"; do
        read -r status exit_seconds report <"$dir/$fault" 2>/dev/null || status=missing
        echo "server $fault at ${fault_seconds} s: status $status, exit $exit_seconds s after the window closed; $report"
        if [ "$status" != 0 ]; then
            echo "FAIL: server $fault: $status"
            failures=$((failures + 1))
            continue
        fi
        loop=$(echo "$report" | sed -n 's/^frames [0-9]* in \([0-9.]*\) s.*/\1/p')
        case "$report" in
            *"last position 26/6"[23]";"*) ;;
            *) echo "FAIL: server $fault: did not end at the close cue"; failures=$((failures + 1)) ;;
        esac
        if [ -z "$loop" ] || [ "$(echo "$loop < $least_loop_seconds || $loop > $most_loop_seconds" | bc)" = 1 ]; then
            echo "FAIL: server $fault: the close cue came after ${loop:-?} s, expected $least_loop_seconds to $most_loop_seconds"
            failures=$((failures + 1))
        fi
        if [ "$(echo "$exit_seconds > $most_exit_seconds" | bc)" = 1 ]; then
            echo "FAIL: server $fault: the process ended $exit_seconds s after its window closed"
            failures=$((failures + 1))
        fi
    done
    [ "$failures" -eq 0 ] && echo "ok: the demo ended at its close cue after losing its sound server"
    exit "$failures"
}
