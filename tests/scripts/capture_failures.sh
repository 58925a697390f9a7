#!/usr/bin/env bash
# demo-capture --video when things go wrong: each failure of ffmpeg ends the
# capture with status 2 and one line naming its true cause, also when the
# capture's parent ignores SIGCHLD; a missing ffmpeg, a missing folder and a
# picture OpenGL will not read back say so; an interrupted capture (SIGTERM,
# SIGINT, SIGHUP; once, or twice while ffmpeg reads nothing) ends by that
# signal. None leaves its temporary sound or a partial video behind, and an
# earlier video of the same name stays as it was until a whole one replaces it.
# ffmpeg is played by tests/fixtures/fake-ffmpeg, OpenGL's faults by the
# gl_faults library.
# Usage: capture_failures.sh DEMO_CAPTURE FAKE_FFMPEG_DIR GL_FAULTS_LIBRARY
set -u
# shellcheck source=preload.sh
. "$(dirname "$0")/preload.sh"
capture=$1
fake_ffmpeg=$2
gl_faults=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work" || exit 1

readonly earlier="an earlier video"
# Frames 1 to 30 at 1920 x 1080: 3.1 MB each, three times the pipe's buffer,
# so that a frame counts as taken only once ffmpeg has read most of it.
readonly frames=30
readonly midway_bytes=10000000   # a little over three frames
# Tenths of a second to wait for a file to appear (the capture's start-up on
# a busy machine has been seen to take seconds), and for a capture to end
# once interrupted: one picture, or ffmpeg's wait for one.
readonly appear_steps=600
readonly end_steps=300

# with_signals DISPOSITIONS COMMAND...: runs COMMAND, in the same process,
# with the signal dispositions given ("CHLD:ignore INT:default"), as a parent
# leaves them across exec; SIGPIPE at its default, which python would
# otherwise pass on ignored.
cat >with_signals <<'EOF'
import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
for pair in sys.argv[1].split():
    name, how = pair.split(":")
    signal.signal(getattr(signal, "SIG" + name), signal.SIG_IGN if how == "ignore" else signal.SIG_DFL)
os.execvp(sys.argv[2], sys.argv[2:])
EOF
with_signals=(python3 "$work/with_signals")

# The capture's own lines in LOG, beside its progress lines.
said() { grep -v '% (' "$1"; }

# Nothing of the capture's own is left; the video is the earlier one unless
# $2 is "replaced".
check_leftovers() {
    local name=$1 video=${2:-kept}
    [ ! -e a.mp4.audio.wav ] || fail "$name: the temporary sound was left behind"
    [ ! -e a.partial.mp4 ] || fail "$name: the partial video was left behind"
    if [ "$video" = replaced ]; then
        [ -e a.mp4 ] && [ "$(cat a.mp4)" != "$earlier" ] || fail "$name: the video was not replaced"
    else
        [ "$(cat a.mp4 2>/dev/null)" = "$earlier" ] || fail "$name: the earlier video was not kept"
    fi
}

# Checks that the capture ended with status $2 and said exactly $3 (an
# extended regular expression for its one line; empty: nothing).
check_end() {
    local name=$1 expected=$2 pattern=$3 status=$4
    [ "$status" = "$expected" ] || fail "$name: status $status, expected $expected"
    if [ -z "$pattern" ]; then
        [ -z "$(said log)" ] || fail "$name: said: $(said log)"
    else
        [ "$(said log | wc -l)" = 1 ] && said log | grep -Eq "^demo-capture: $pattern\$" ||
            fail "$name: expected one line matching '$pattern', got: $(said log)"
    fi
}

echo "# ffmpeg's failures, with SIGCHLD at its default and ignored"
# name | bytes ffmpeg takes | its status | the capture's status | what it says
cases=(
    "dies at once|0|1|2|ffmpeg ended with status 1 before taking any frame; no video was written"
    "dies midway|$midway_bytes|1|2|ffmpeg ended with status 1 after taking frames 1 to [1-9] of 1 to $frames; no video was written"
    "takes every frame, then fails|all|1|2|ffmpeg took every frame \\(1 to $frames\\) but ended with status 1; no video was written"
    "succeeds|all|0|0|"
)
for chld in default ignore; do
    for case in "${cases[@]}"; do
        IFS='|' read -r name takes ffmpeg_status expected pattern <<<"$case"
        name="$name, SIGCHLD $chld"
        echo "$earlier" >a.mp4
        FAKE_FFMPEG_TAKES=$takes FAKE_FFMPEG_STATUS=$ffmpeg_status PATH="$fake_ffmpeg:$PATH" \
            "${with_signals[@]}" "CHLD:$chld" "$capture" --video a.mp4 --first 1 --last "$frames" 2>log >/dev/null
        check_end "$name" "$expected" "$pattern" $?
        check_leftovers "$name" "$([ "$expected" = 0 ] && echo replaced)"
    done
done

echo "# no ffmpeg, no folder, a picture that cannot be read back"
echo "$earlier" >a.mp4
PATH=/nonexistent "$capture" --video a.mp4 --first 1 --last 2 2>log >/dev/null
check_end "no ffmpeg" 2 "ffmpeg was not found; it is needed for --video \\(on Debian, the package ffmpeg\\)" $?
check_leftovers "no ffmpeg"
PATH="$fake_ffmpeg:$PATH" "$capture" --video "$work/missing/a.mp4" --first 1 --last 2 2>log >/dev/null
check_end "no folder" 2 "cannot write '$work/missing/a.mp4': there is no folder '$work/missing'" $?
[ ! -e "$work/missing" ] || fail "no folder: the folder was made"
preload_env "$gl_faults"
env GL_FAULT_READ_BACK=3 "${preload[@]}" PATH="$fake_ffmpeg:$PATH" "$capture" --video a.mp4 --out frames --first 1 --last 10 2>log >/dev/null
check_end "read-back refused" 2 \
    "frame 3 cannot be read back from OpenGL; frames 1 to 2 of 1 to 10 are in 'frames'; no video was written" $?
check_leftovers "read-back refused"

# Waits for file $1 to appear while the capture runs; false if it never does.
appears() {
    local step
    for step in $(seq "$appear_steps"); do
        [ -e "$1" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Sends the capture signal $1 and waits for it to end; sets status
# ("running" if it did not end, in which case it is killed).
interrupt() {
    kill -s "$1" "$pid"
    status=
    for _ in $(seq "$end_steps"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid"
        status=running
    fi
    wait "$pid"
    local ended=$?
    [ "$status" = running ] || status=$ended
}

echo "# interrupted, while the sound is made and while the pictures go out"
for signal in TERM INT HUP; do
    number=$(kill -l "$signal")
    for stage in sound pictures; do
        name="SIG$signal during the $stage"
        echo "$earlier" >a.mp4
        status=
        PATH="$fake_ffmpeg:$PATH" "${with_signals[@]}" "$signal:default" "$capture" --video a.mp4 2>log >/dev/null &
        pid=$!
        waited_for=a.mp4.audio.wav
        [ "$stage" = pictures ] && waited_for=a.partial.mp4
        if appears "$waited_for"; then
            interrupt "$signal"
            check_end "$name" $((128 + number)) "interrupted by SIG$signal; no video was written" "$status"
        else
            kill -9 "$pid" 2>/dev/null
            wait "$pid"
            fail "$name: $waited_for never appeared"
        fi
        check_leftovers "$name"
    done
done

echo "# interrupted twice while ffmpeg reads nothing"
echo "$earlier" >a.mp4
status=
FAKE_FFMPEG_TAKES=stall FAKE_FFMPEG_PID=$work/ffmpeg.pid PATH="$fake_ffmpeg:$PATH" "$capture" --video a.mp4 \
    2>log >/dev/null &
pid=$!
if appears a.partial.mp4; then
    # The capture waits for ffmpeg: a first SIGTERM is noted, the second ends it.
    kill -s TERM "$pid"
    sleep 1
    interrupt TERM
    [ "$status" = $((128 + $(kill -l TERM))) ] || fail "interrupted twice: status $status"
else
    kill -9 "$pid" 2>/dev/null
    wait "$pid"
    fail "interrupted twice: the partial video never appeared"
fi
kill "$(cat "$work/ffmpeg.pid")" 2>/dev/null
check_leftovers "interrupted twice"

[ "$failures" -eq 0 ] && echo "every failure said, every interruption cleaned up"
exit "$failures"
