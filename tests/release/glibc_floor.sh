#!/usr/bin/env bash
# tools/check-linux-program.sh refuses a program that asks for a C library
# symbol version newer than glibc 2.31, and names the symbol.
# Usage: glibc_floor.sh PROJECT_DIR NEWER_GLIBC_PROGRAM
set -u
project=$1 program=$2
output=$(bash "$project/tools/check-linux-program.sh" "$program" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "FAIL: status $status, expected 1"; exit 1; }
grep -q 'newer than 2\.31.*GLIBC_2\.36 (arc4random)' <<<"$output" ||
    { echo "FAIL: the refusal does not name arc4random's GLIBC_2.36"; exit 1; }
echo "ok: a program asking for glibc 2.36 is refused, arc4random named"
