# shellcheck shell=bash
# A clean Debian desktop root for the release tests: debootstrap's minimal
# base (--variant=minbase) plus only what a desktop has (OpenGL with Mesa's
# drivers, X11 and its extensions, OpenAL, udev) and no SFML, libopenmpt or
# FreeType. Source it after tools/debian-sources.sh; it defines functions only.
#
# For the machine's own architecture the root is complete (debootstrap runs
# its second stage in it, and chroot starts programs there). For arm64 it is
# debootstrap's first stage (--foreign) with every package it downloaded
# unpacked: nothing in it is run or configured, so nothing needs an emulator
# registered with the kernel; qemu-aarch64-static -L ROOT runs a program with
# the root's loader and libraries. Either is made once into ROOT and reused
# while the stamp ROOT.stamp holds; making one needs root (sudo without a
# password will do: as_root names the way).

readonly desktop_packages=libgl1,libgl1-mesa-dri,libx11-6,libxrandr2,libxext6,libxrender1,libxcursor1,libxi6,libopenal1,libudev1
readonly skipped=77

# Sets as_root to what runs a command as root here (nothing when this is
# root, sudo without a password otherwise); without either, says why and
# ends the test as skipped.
need_root() {
    as_root=()
    [ "$(id -u)" -eq 0 ] && return 0
    if ! sudo -n true 2>/dev/null; then
        echo "SKIP: $1 needs root or sudo without a password"
        exit "$skipped"
    fi
    as_root=(sudo -n)
}

# Makes ROOT for Debian SUITE and ARCH (amd64 or arm64) unless its stamp
# holds; says so and returns 1 when it cannot.
make_desktop_root() {
    local root=$1 suite=$2 arch=$3 url description target options=()
    url=$(archive_url "" debootstrap)
    [ -n "$url" ] || { echo "FAIL: no Debian archive in this machine's apt sources"; return 1; }
    description="$suite $url minbase $desktop_packages"
    [ "$arch" = amd64 ] || { description+=" $arch foreign"; options=(--arch="$arch" --foreign); }
    [ -f "$root.stamp" ] && [ "$(cat "$root.stamp")" = "$description" ] && return 0
    echo "Making a clean Debian $suite $arch desktop root in $root (once)"
    command -v debootstrap >/dev/null || { echo "FAIL: no debootstrap (tools/linux-static-packages.txt has it)"; return 1; }
    rm -f "$root.stamp"
    "${as_root[@]}" rm -rf "$root"
    "${as_root[@]}" mkdir -p "$root"
    target=$(blank_free_path "$root")
    "${as_root[@]}" debootstrap --variant=minbase "${options[@]}" --keyring="$archive_keyring" \
        --include="$desktop_packages" "$suite" "$target" "$url" >"$root.log" 2>&1 ||
        { tail -n 20 "$root.log"; echo "FAIL: debootstrap failed (log: $root.log)"; return 1; }
    [ "$target" = "$root" ] || rm -f "$target"
    if [ "$arch" != amd64 ]; then
        # Into the merged /usr that debootstrap laid out: tar keeps the links
        # /lib -> usr/lib and the like rather than making folders of them.
        local deb
        for deb in "$root"/var/cache/apt/archives/*.deb; do
            dpkg-deb --fsys-tarfile "$deb" | "${as_root[@]}" tar -x --keep-directory-symlink -C "$root" ||
                { echo "FAIL: could not unpack $deb"; return 1; }
        done
    fi
    echo "$description" >"$root.stamp"
}

# Fails when ROOT holds a library of the project's own dependencies, which a
# clean desktop lacks.
check_clean_root() {
    local root=$1 library found
    for library in libsfml libopenmpt libfreetype; do
        found=$(find "$root/usr/lib" "$root/lib" -name "$library*.so*" -print -quit 2>/dev/null)
        [ -z "$found" ] || { echo "FAIL: the desktop root has ${found#"$root"}, which a clean desktop lacks"; return 1; }
    done
}

# Sets emulated to the words that run an ARM program (a path of this
# machine) under qemu's user-mode emulator with the arm64 root ROOT, for
# env -i DISPLAY=... to run: an environment of HOME (a fresh folder) and the
# given NAME=VALUE words only. qemu looks up every absolute path in ROOT
# first, so the program sees the root's loader, libraries and Mesa drivers,
# and this machine's files only where the root has none. Mesa's shader cache
# is off: it would be written to this machine's folders.
# Usage: emulate ROOT HOME_DIR PROGRAM [NAME=VALUE...]
emulate() {
    local root=$1 home=$2 program=$3
    shift 3
    emulated=(HOME="$home" MESA_GLSL_CACHE_DISABLE=true MESA_SHADER_CACHE_DISABLE=true "$@"
              qemu-aarch64-static -L "$root" "$program")
}
