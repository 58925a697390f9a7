#!/usr/bin/env bash
# The sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer) runs the unit tests, a capture of frames 1 to 800 and 30 s of
# the live demo ended by Escape, and reports nothing. The test
# build.sanitizer_programs brings the build up to date first; the live demo
# runs on an X display of its own (with-xvfb.sh).
# Usage: sanitizers.sh SANITIZER_BUILD_DIR SUPPRESSIONS_DIR
set -u
build=$1 suppressions=$2
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
for program in tests/unit_tests demo demo-capture; do
    [ -x "$build/$program" ] || { echo "FAIL: $build/$program is missing; the test build.sanitizer_programs builds it"; exit 1; }
done
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
# Mesa unloads its driver before the leak check runs, and leaks inside an
# unloaded library cannot be told apart from the demo's own. Preloading the
# driver keeps it loaded to the end, so the suppressions can name it.
driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
preload=
[ -e "$driver" ] && preload="$(gcc -print-file-name=libasan.so) $driver"
# Quoted: the sanitizers' option parser ends a value at a blank.
export LSAN_OPTIONS="suppressions='$suppressions/lsan.supp':print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
reported() { grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer' "$1"; }

echo "# unit tests"
env LD_PRELOAD="$preload" "$build/tests/unit_tests" >"$work/unit.log" 2>&1 || fail "unit tests: status $? ($(tail -n 3 "$work/unit.log" | tr '\n' ' '))"
reported "$work/unit.log" && fail "unit tests: sanitizer report"

echo "# capture of frames 1 to 800"
env LD_PRELOAD="$preload" "$build/demo-capture" --out "$work/frames" --logical --first 1 --last 800 --every 100 >"$work/capture.log" 2>&1 ||
    fail "capture: status $?"
reported "$work/capture.log" && fail "capture: sanitizer report"

echo "# 30 s of the live demo, then Escape"
start_demo env LD_PRELOAD="$preload" "$build/demo" 2>"$work/demo.log"
[ -n "$window" ] || fail "live demo: no window"
sleep 30
escape_and_wait
[ "$status" = 0 ] || fail "live demo: status $status"
reported "$work/demo.log" && fail "live demo: sanitizer report"

[ "$failures" -eq 0 ] && echo "no sanitizer reports"
exit "$failures"
