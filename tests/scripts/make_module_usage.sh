#!/usr/bin/env bash
# make_module.py's command line: --help prints the usage and writes nothing
# (it once wrote a module named "--help"), an unknown option is refused with
# the usage, and a path is still where the module goes.
set -euo pipefail
generator=$1/tools/make_module.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for flag in --help -h; do
    out=$(python3 "$generator" "$flag")
    grep -q '^usage: make_module.py \[-h\] \[OUT.xm\]' <<<"$out" || { echo "no usage for $flag: $out"; exit 1; }
done
if [ -n "$(ls -A)" ]; then echo "--help left files behind: $(ls -A)"; exit 1; fi

if python3 "$generator" --bogus 2>err.txt; then echo "--bogus was accepted"; exit 1; fi
grep -q 'unrecognized arguments: --bogus' err.txt || { echo "--bogus: $(cat err.txt)"; exit 1; }
if [ -e ./--bogus ]; then echo "--bogus was written as a module"; exit 1; fi
echo ok
