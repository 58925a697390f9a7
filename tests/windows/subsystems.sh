#!/usr/bin/env bash
# The demo is a Windows GUI program: started from Explorer it opens no console
# window, and started from a terminal it leaves that terminal alone. The
# capture tool is a console program, which prints its progress there.
# Usage: subsystems.sh DEMO.exe DEMO-CAPTURE.exe
set -u
failures=0
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-fA-F]*[[:space:]]*(\(.*\))$/\1/p'; }
for expected in "$1=Windows GUI" "$2=Windows CUI"; do
    program=${expected%%=*} wanted=${expected#*=}
    found=$(subsystem "$program")
    echo "$(basename "$program"): $found"
    [ "$found" = "$wanted" ] || { echo "FAIL: $(basename "$program") is a '$found' program, expected '$wanted'"; failures=$((failures + 1)); }
done
exit "$failures"
