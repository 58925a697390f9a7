#!/usr/bin/env bash
# Checks that a Linux program loads only libraries every desktop Linux has.
#
#   tools/check-linux-program.sh [--arch ARCH] PROGRAM
#                                              the checks below; prints what
#                                              the program needs
#   tools/check-linux-program.sh --min-glibc PROGRAM
#                                              prints the oldest C library it
#                                              runs with ("2.34")
#
# 0. It is a program for x86_64 or 64-bit ARM (aarch64), and for ARCH
#    (x86_64 or arm64) when that is given.
# 1. Every library the program names itself (readelf -d, NEEDED) is on the
#    allowed list below.
# 2. It asks for no version of the C++ runtime or libgcc (GLIBCXX_, CXXABI_,
#    GCC_): those are linked in.
# 3. ldd finds every library, and each one it lists is on the allowed list or
#    is loaded by one of the allowed libraries itself (libGL's libGLdispatch,
#    libX11's libxcb, OpenAL's own dependencies...): those come with the
#    system's packages, whatever distribution it is. An ARM program on an x86
#    machine is listed by its own architecture's loader under qemu's user-mode
#    emulator (qemu-aarch64-static), against the arm64 libraries of a Debian
#    root: the static build's (build-linux-static/root, which has them by
#    multiarch) or the one given by ARM_LIBRARY_ROOT.
# 4. It asks for no C library symbol version newer than glibc 2.31 (Debian 11,
#    Ubuntu 20.04), the oldest the release runs on; the symbols that do are
#    named.
# The minimum C library is the highest GLIBC_x.y version the program asks for.
# Exit status: 0 when all holds, 1 otherwise, 2 on wrong use.
set -euo pipefail
export LC_ALL=C

# The C library and its parts, OpenGL, X11 and its extensions, OpenAL, udev.
readonly allowed=(
    ld-linux-x86-64.so.2 ld-linux-aarch64.so.1 libc.so.6 libm.so.6 libpthread.so.0 libdl.so.2 librt.so.1
    libGL.so.1 libGLX.so.0 libOpenGL.so.0
    libX11.so.6 libX11-xcb.so.1 libxcb.so.1 libXext.so.6 libXrandr.so.2 libXrender.so.1
    libXcursor.so.1 libXi.so.6 libXinerama.so.1
    libopenal.so.1
    libudev.so.1
)

# The oldest C library the program must start with.
readonly oldest_glibc=2.31

usage() { echo "usage: check-linux-program.sh [--min-glibc | --arch x86_64|arm64] PROGRAM" >&2; exit 2; }
min_glibc_only=false
wanted_arch=
case "${1:-}" in
    --min-glibc) min_glibc_only=true; shift ;;
    --arch) [ $# -ge 2 ] || usage; wanted_arch=$2; shift 2 ;;
esac
[ $# -eq 1 ] || usage
program=$1
[ -f "$program" ] || { echo "check-linux-program.sh: no program $program" >&2; exit 2; }

# The architecture, by the ELF header's machine as readelf names it.
case "$(readelf --file-header "$program" 2>/dev/null | sed -n 's/^ *Machine: *//p')" in
    *X86-64) arch=x86_64 ;;
    AArch64) arch=arm64 ;;
    *) echo "check-linux-program.sh: $program is no Linux program for x86_64 or arm64" >&2; exit 1 ;;
esac
if [ -n "$wanted_arch" ] && [ "$arch" != "$wanted_arch" ]; then
    echo "FAIL: $(basename "$program"): a program for $arch, not $wanted_arch"
    exit 1
fi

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
[ -n "$min_glibc" ] || { echo "check-linux-program.sh: $program asks for no GLIBC version; is it a dynamic program?" >&2; exit 1; }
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

# The symbols that ask for GLIBC_VERSION, as "name" lines; readelf reads
# every architecture's programs ("exp@GLIBC_2.29 (3)").
symbols_of_version() {
    readelf --dyn-syms --wide "$program" | awk -v wanted="GLIBC_$1" '
        { for (i = 1; i <= NF; ++i) { n = split($i, part, "@+"); if (n == 2 && part[2] == wanted) { print part[1]; next } } }'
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

# The libraries a program or library loads, as ldd lists them; for an ARM
# program, its loader's own list (ldd's) under the emulator, the root's
# libraries standing in for the system's.
list_libraries() {
    if [ "$arch" = arm64 ] && [ "$(uname -m)" != aarch64 ]; then
        qemu-aarch64-static -L "$arm_root" "$arm_root/lib/ld-linux-aarch64.so.1" --list "$1"
    else
        ldd "$1"
    fi
}
if [ "$arch" = arm64 ] && [ "$(uname -m)" != aarch64 ]; then
    arm_root=${ARM_LIBRARY_ROOT:-$(dirname "$0")/../build-linux-static/root}
    command -v qemu-aarch64-static >/dev/null ||
        { echo "check-linux-program.sh: listing an ARM program's libraries needs qemu-aarch64-static (Debian: qemu-user-static)" >&2; exit 1; }
    [ -e "$arm_root/lib/ld-linux-aarch64.so.1" ] ||
        { echo "check-linux-program.sh: $arm_root has no arm64 libraries (tools/build-linux-static.sh --arch arm64 adds them; or name a root in ARM_LIBRARY_ROOT)" >&2; exit 1; }
fi

# "name => path (address)", "path (address)" or "linux-vdso.so.1 (address)";
# a C library older than the program needs adds "PATH: LIBRARY: version
# `GLIBC_x.y' not found (required by PATH)".
ldd_paths() {
    list_libraries "$1" 2>&1 | awk '
        /version `.*. not found/ { print "OLD-VERSION", $2, $4; next }
        $2 == "=>" && $3 == "not" { print "NOT-FOUND", $1; next }
        $2 == "=>" { n = split($1, part, "/"); print part[n], $3; next }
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
