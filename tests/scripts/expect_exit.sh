#!/usr/bin/env bash
# Usage: expect_exit.sh STATUS SECONDS PROGRAM [ARGS...]
# Passes when PROGRAM ends by itself within SECONDS with exit status STATUS.
set -u
expected=$1 limit=$2
shift 2
timeout --kill-after=2 "$limit" "$@"
status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAIL: $1 still running after $limit s"
    exit 1
fi
if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $1 exited with $status, expected $expected"
    exit 1
fi
echo "ok: $1 exited with $status"
