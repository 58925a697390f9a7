#!/usr/bin/env bash
# Checks that a Linux program loads only libraries every desktop Linux has.
#
#   tools/check-linux-program.sh PROGRAM       the checks below; prints what
#                                              the program needs
#   tools/check-linux-program.sh --min-glibc PROGRAM
#                                              prints the oldest C library it
#                                              runs with ("2.34")
#
# 1. Every library the program names itself (readelf -d, NEEDED) is on the
#    allowed list below.
# 2. It asks for no version of the C++ runtime or libgcc (GLIBCXX_, CXXABI_,
#    GCC_): those are linked in.
# 3. ldd finds every library, and each one it lists is on the allowed list or
#    is loaded by one of the allowed libraries itself (libGL's libGLdispatch,
#    libX11's libxcb, OpenAL's own dependencies...): those come with the
#    system's packages, whatever distribution it is.
# 4. It asks for no C library symbol version newer than glibc 2.31 (Debian 11,
#    Ubuntu 20.04), the oldest the release runs on; the symbols that do are
#    named.
# The minimum C library is the highest GLIBC_x.y version the program asks for.
# Exit status: 0 when all holds, 1 otherwise, 2 on wrong use.
set -euo pipefail
export LC_ALL=C

# The C library and its parts, OpenGL, X11 and its extensions, OpenAL, udev.
readonly allowed=(
    ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libpthread.so.0 libdl.so.2 librt.so.1
    libGL.so.1 libGLX.so.0 libOpenGL.so.0
    libX11.so.6 libX11-xcb.so.1 libxcb.so.1 libXext.so.6 libXrandr.so.2 libXrender.so.1
    libXcursor.so.1 libXi.so.6 libXinerama.so.1
    libopenal.so.1
    libudev.so.1
)

# The oldest C library the program must start with.
readonly oldest_glibc=2.31

usage() { echo "usage: check-linux-program.sh [--min-glibc] PROGRAM" >&2; exit 2; }
min_glibc_only=false
if [ "${1:-}" = --min-glibc ]; then
    min_glibc_only=true
    shift
fi
[ $# -eq 1 ] || usage
program=$1
[ -f "$program" ] || { echo "check-linux-program.sh: no program $program" >&2; exit 2; }

is_allowed() {
    local name
    for name in "${allowed[@]}"; do
        [ "$1" = "$name" ] && return 0
    done
    return 1
}

# The GLIBC_x.y versions the program's symbols ask for, highest last.
glibc_versions=$(readelf --version-info --wide "$program" | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/^Name: GLIBC_//' | sort -u -V)
min_glibc=$(printf '%s\n' "$glibc_versions" | tail -n 1)
[ -n "$min_glibc" ] || { echo "check-linux-program.sh: $program asks for no GLIBC version; is it a dynamic x86_64 program?" >&2; exit 1; }
if $min_glibc_only; then
    echo "$min_glibc"
    exit 0
fi

failures=0
fail() { echo "FAIL: $(basename "$program"): $*"; failures=$((failures + 1)); }

needed=$(readelf --dynamic --wide "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[ -n "$needed" ] || fail "no needed libraries read"
for library in $needed; do
    is_allowed "$library" || fail "needs $library, which is not on the list of libraries every desktop has"
done

# The symbols that ask for GLIBC_VERSION, as "name" lines.
symbols_of_version() {
    objdump -T "$program" | awk -v wanted="GLIBC_$1" '
        { for (i = 1; i < NF; ++i) { field = $i; gsub(/[()]/, "", field); if (field == wanted) { print $NF; next } } }'
}
too_new=()
for version in $glibc_versions; do
    [ "$(printf '%s\n' "$oldest_glibc" "$version" | sort -V | tail -n 1)" = "$oldest_glibc" ] && continue
    too_new+=("GLIBC_$version ($(symbols_of_version "$version" | sort -u | paste -sd ' '))")
done
[ ${#too_new[@]} -eq 0 ] ||
    fail "asks for glibc $min_glibc, newer than $oldest_glibc, the oldest it must run on: ${too_new[*]}"

runtime_versions=$(readelf --version-info --wide "$program" | grep -o 'Name: \(GLIBCXX\|CXXABI\|GCC\)_[0-9.]*' | sed 's/^Name: //' | sort -u | tr '\n' ' ' || true)
[ -z "$runtime_versions" ] || fail "asks for the shared C++ runtime or libgcc: $runtime_versions"

# "name => path (address)", "path (address)" or "linux-vdso.so.1 (address)";
# a C library older than the program needs adds "PATH: LIBRARY: version
# `GLIBC_x.y' not found (required by PATH)".
ldd_paths() {
    ldd "$1" 2>&1 | awk '
        /version `.*. not found/ { print "OLD-VERSION", $2, $4; next }
        $2 == "=>" && $3 == "not" { print "NOT-FOUND", $1; next }
        $2 == "=>" { print $1, $3; next }
        $1 ~ /^\// { n = split($1, part, "/"); print part[n], $1 }'
}
listed=$(ldd_paths "$program")
brought=
while read -r name path version; do
    [ "$name" = NOT-FOUND ] && { fail "ldd finds no $path on this machine"; continue; }
    [ "$name" = OLD-VERSION ] && { fail "this machine's ${path%:} has no version $(echo "$version" | tr -d "\`'"), which the program needs"; continue; }
    is_allowed "$name" && brought+=$(ldd_paths "$path" | awk '{ print $1 }')$'\n'
done <<<"$listed"
indirect=()
while read -r name _; do
    case "$name" in NOT-FOUND|OLD-VERSION) continue ;; esac
    is_allowed "$name" && continue
    # From a here-string, not a pipe: under pipefail, a writer that grep -q
    # leaves behind by ending at its first match fails with SIGPIPE.
    if grep -qxF "$name" <<<"$brought"; then
        indirect+=("$name")
    else
        fail "ldd lists $name, which neither is an allowed library nor comes with one"
    fi
done <<<"$listed"

echo "$(basename "$program") needs: $(echo "$needed" | tr '\n' ' ')"
[ ${#indirect[@]} -eq 0 ] || echo "  and, through those, ldd lists: ${indirect[*]}"
echo "  minimum C library: glibc $min_glibc"
exit $((failures > 0))
