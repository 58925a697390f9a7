#!/usr/bin/env bash
# The release's Linux program on the oldest desktop it is made for: a clean
# Debian 11 root (debootstrap --variant=minbase bullseye) with only what a
# desktop has added (OpenGL with Mesa's drivers, X11 and its extensions,
# OpenAL, udev) and no SFML, libopenmpt or FreeType. Started there with chroot
# on this test's private X display (nothing is mounted: X11's clients reach
# the server through its abstract socket), with OpenAL Soft's null output
# configured inside, it shows the frame's border and ends with status 0 on
# Escape. The root is made once into ROOT_DIR and reused while its stamp
# holds; chroot needs root (sudo without a password will do), and without it
# the test is skipped.
# Usage: debian11.sh PROJECT_DIR WAIT_FRAMES ROOT_DIR
set -u
project=$1 wait_frames=$2 root=$3
export LC_ALL=C
# shellcheck source=../scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
readonly suite=bullseye
readonly program_inside=/opt/talix/talix-linux-x86_64
readonly alsoft_inside=/etc/talix-test/alsoft-null.conf

pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null' EXIT

version=$(git -C "$project" describe --tags --always)
program=$project/dist/release/talix-$version/talix-linux-x86_64
[ -f "$program" ] || { echo "FAIL: no $program"; exit 1; }

# The archive this machine's apt sources name, as the builds take it.
script_name=debian11.sh
# shellcheck source=../../tools/debian-sources.sh
. "$project/tools/debian-sources.sh"
# shellcheck source=desktop_root.sh
. "$(dirname "$0")/desktop_root.sh"
need_root "running the program in a Debian 11 root with chroot"
make_desktop_root "$root" "$suite" amd64 || exit 1
check_clean_root "$root" || exit 1
"${as_root[@]}" mkdir -p "$root${program_inside%/*}" "$root${alsoft_inside%/*}"
"${as_root[@]}" install -m 0755 "$program" "$root$program_inside"
printf '[general]\ndrivers = null\n' | "${as_root[@]}" tee "$root$alsoft_inside" >/dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start_demo "${as_root[@]}" chroot "$root" /usr/bin/env -i DISPLAY="$DISPLAY" HOME=/tmp \
    ALSOFT_CONF="$alsoft_inside" "$program_inside"
if [ -z "$window" ]; then
    fail "talix-linux-x86_64 showed no window in the Debian 11 root within $window_wait_seconds s"
else
    frames_shown 6 || fail "talix-linux-x86_64 showed no frames in the Debian 11 root"
    shot=$(mktemp --suffix=.png)
    import -window root "$shot"
    border=$(pixel "$shot" 245 540)
    rm -f "$shot"
    [ "$border" = 0,150,255 ] || fail "screen pixel (245, 540) is $border, not the border's 0,150,255"
    escape_and_wait
    [ "$status" = 0 ] || fail "after Escape: status $status, expected 0 within $escape_wait_seconds s"
fi
glibc=$("${as_root[@]}" chroot "$root" /usr/bin/ldd --version | head -n 1 | awk '{ print $NF }')
[ "$failures" -eq 0 ] && echo "ok: in a clean Debian 11 root (glibc $glibc) the border was shown and Escape ended it with 0"
exit "$failures"
