#!/usr/bin/env bash
# The Windows programs are self-contained: each imports only DLLs that every
# Windows installation has (checked with MinGW's objdump).
# Usage: imports.sh PROGRAM.exe...
set -u
# The system's own DLLs, in lower case.
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll ole32.dll rpcrt4.dll shell32.dll ws2_32.dll "
failures=0
for program in "$@"; do
    imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    [ -n "$imports" ] || { echo "FAIL: $program: no imports read"; failures=$((failures + 1)); continue; }
    for dll in $imports; do
        case "$system_dlls" in
            *" $dll "*) ;;
            *) echo "FAIL: $(basename "$program") imports $dll, which Windows does not ship"; failures=$((failures + 1)) ;;
        esac
    done
    echo "$(basename "$program") ($(stat -c %s "$program") bytes) imports: $(echo $imports)"
done
exit "$failures"
