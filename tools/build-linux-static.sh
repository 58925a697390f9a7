#!/usr/bin/env bash
# Builds the demo for Linux as one program that runs on a desktop that has
# never had the project's libraries, with glibc 2.31 (Debian 11, Ubuntu 20.04)
# or newer: for x86_64 into build-linux-static/demo/, for 64-bit ARM (aarch64)
# into build-linux-static/arm64/demo/.
#
#   tools/build-linux-static.sh              x86_64: dependencies, then demo
#                                            and demo-capture
#   tools/build-linux-static.sh --arch arm64 the same for 64-bit ARM
#   tools/build-linux-static.sh --deps-only  only the dependencies
#
# Everything is compiled in a Debian 11 (bullseye) root of its own,
# build-linux-static/root, made once with debootstrap and reused: bullseye's
# GCC 10 and its C library, so that the programs ask for nothing newer than
# glibc 2.31 whichever Debian release the machine runs. The ARM programs are
# cross-built there by bullseye's own cross compiler (g++-aarch64-linux-gnu)
# against its arm64 libraries, added to the root once by multiarch. The root's
# package versions are in build-linux-static/root-packages.txt. Making it and
# building in it (chroot) needs root: through sudo when not root. Nothing is
# mounted.
# SFML 2.5.1 (graphics, window, system and audio), FreeType and libopenmpt
# 0.6.9 are Debian 12's (bookworm's) own source packages at the versions
# pinned in tools/debian-sources.sh, fetched and checked as the Windows build
# does, and built once, statically, in the root; the C++ runtime is linked in
# too. The programs load only libraries every desktop has: the C library,
# OpenGL (libGL), X11 and its extensions, OpenAL and udev. SFML's audio module
# keeps its sound file readers, but the demo plays only through
# sf::SoundStream, which never reaches them: the programs link without FLAC,
# Vorbis and Ogg. The tree is copied into the root at /talix, and that path is
# mapped to a relative one in what the compiler writes.
set -euo pipefail

readonly script_name=build-linux-static.sh
# shellcheck source-path=SCRIPTDIR source=debian-sources.sh
. "$(dirname "$0")/debian-sources.sh"

# The Debian release the programs are built on: its C library is the oldest
# the programs run with.
readonly root_suite=bullseye
# What the build needs in the root, beyond debootstrap's minimal base: the
# tools, and the headers of the libraries the programs link with (for the ARM
# build, the same headers of Debian's arm64 architecture).
readonly root_tools=(g++ cmake make pkg-config dpkg-dev xz-utils)
readonly root_libraries=(
    libx11-dev libxrandr-dev libudev-dev libgl-dev libopenal-dev
    libflac-dev libvorbis-dev libogg-dev
)
readonly root_packages=("${root_tools[@]}" "${root_libraries[@]}")
readonly arm64_packages=(g++-aarch64-linux-gnu "${root_libraries[@]/%/:arm64}")
# The GNU name of the ARM target, which its compilers and tools carry.
readonly arm64_triplet=aarch64-linux-gnu
# Where the tree is copied inside the root.
readonly root_project=/talix

deps_only=false
in_root=false
arch=x86_64
arch_next=false
for argument in "$@"; do
    if $arch_next; then
        arch=$argument arch_next=false
        continue
    fi
    case "$argument" in
        --deps-only) deps_only=true ;;
        --arch) arch_next=true ;;
        # Given by this script to itself, run inside the root.
        --in-root) in_root=true ;;
        -h|--help) sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown argument '$argument' (try --help)" ;;
    esac
done
$arch_next && die "--arch needs x86_64 or arm64"

# Per architecture: the CMake toolchain file of the programs, and where the
# dependencies and programs are built below build-linux-static/ (the sources
# are shared).
case "$arch" in
    x86_64) arch_folder= toolchain_name=linux-static-x86_64.cmake ;;
    arm64) arch_folder=/arm64 toolchain_name=linux-static-aarch64.cmake ;;
    *) die "unknown architecture '$arch': x86_64 or arm64" ;;
esac

cd "$(dirname "$0")/.."
readonly project=$PWD
check_tree_path "$project"
readonly out=$project/build-linux-static
readonly toolchain=$project/cmake/$toolchain_name
[ "$(uname -m)" = x86_64 ] || die "this builds its programs on an x86_64 machine; this one is $(uname -m)"
jobs=$(nproc)
readonly jobs

# --- Outside the root: the root, the sources, the copy of the tree ----------
if ! $in_root; then
    readonly root=$out/root
    readonly inner=$root$root_project/build-linux-static
    readonly apt_dir=$out/apt
    readonly sources_dir=$inner/sources
    readonly stamps=$inner/stamps
    readonly logs=$out/logs
    tools/install-deps.sh $(cat tools/linux-static-packages.txt) || die "could not install the packages in tools/linux-static-packages.txt"
    for tool in debootstrap chroot apt-get; do
        command -v "$tool" >/dev/null || die "$tool is missing after installing tools/linux-static-packages.txt"
    done
    [ -r "$archive_keyring" ] || die "the Debian archive keyring $archive_keyring is missing"
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || die "making the Debian $root_suite build root and building in it (chroot) needs root; run this as root"
        as_root=(sudo)
    fi
    mkdir -p "$apt_dir" "$logs"

    # The root is remade only when the suite, the archive or the package list
    # changes; the stamp is written last, so a broken attempt is made again.
    make_root() {
        local url description start
        url=$(archive_url "" debootstrap) || exit 1
        description="$root_suite $url minbase ${root_packages[*]}"
        if [ -f "$out/root.stamp" ] && [ "$(cat "$out/root.stamp")" = "$description" ]; then
            echo "Debian $root_suite build root: already made"
            return 0
        fi
        start=$SECONDS
        echo "Making the Debian $root_suite build root in $root from $url (a few minutes, once)"
        rm -f "$out/root.stamp" "$out/root-arm64.stamp" "$out/root-packages.txt" "$logs/root.log"
        "${as_root[@]}" rm -rf "$root"
        "${as_root[@]}" mkdir -p "$root"
        local target
        target=$(blank_free_path "$root")
        run_logged root "${as_root[@]}" debootstrap --variant=minbase --keyring="$archive_keyring" \
            --include="$(IFS=,; echo "${root_packages[*]}")" "$root_suite" "$target" "$url"
        [ "$target" = "$root" ] || rm -f "$target"
        "${as_root[@]}" chroot "$root" dpkg-query -W -f '${Package} ${Version}\n' >"$out/root-packages.txt"
        echo "$description" >"$out/root.stamp"
        echo "Debian $root_suite build root made in $((SECONDS - start)) s"
    }

    # The ARM cross compiler and arm64 libraries, added once to the root from
    # the archive debootstrap wrote into its apt sources. apt needs the
    # network inside the root (debootstrap copied the machine's resolv.conf).
    add_arm64() {
        local description="arm64 ${arm64_packages[*]}" start=$SECONDS
        if [ -f "$out/root-arm64.stamp" ] && [ "$(cat "$out/root-arm64.stamp")" = "$description" ]; then
            echo "Debian $root_suite build root: arm64 cross compiler already added"
            return 0
        fi
        echo "Adding the arm64 cross compiler and libraries to the Debian $root_suite build root (once)"
        rm -f "$out/root-arm64.stamp" "$logs/root-arm64.log"
        local in_root=("${as_root[@]}" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin
                       LC_ALL=C DEBIAN_FRONTEND=noninteractive)
        run_logged root-arm64 "${in_root[@]}" dpkg --add-architecture arm64
        run_logged root-arm64 "${in_root[@]}" apt-get -q update
        run_logged root-arm64 "${in_root[@]}" apt-get -q -y --no-install-recommends install "${arm64_packages[@]}"
        run_logged root-arm64 "${in_root[@]}" apt-get clean
        "${as_root[@]}" chroot "$root" dpkg-query -W -f '${Package}:${Architecture} ${Version}\n' >"$out/root-packages.txt"
        echo "$description" >"$out/root-arm64.stamp"
        echo "arm64 cross compiler and libraries added in $((SECONDS - start)) s"
    }

    started=$SECONDS
    make_root
    [ "$arch" = arm64 ] && add_arm64
    "${as_root[@]}" mkdir -p "$root$root_project"
    "${as_root[@]}" chown "$(id -u):$(id -g)" "$root$root_project"
    mkdir -p "$sources_dir" "$stamps"
    fetch_sources
    # The tree as it stands, with its files' times, so that the build in the
    # root remakes only what changed.
    for part in CMakeLists.txt cmake src assets tools; do
        rm -rf "${root:?}$root_project/$part"
        cp -a "$part" "$root$root_project/"
    done
    in_root_arguments=(--in-root --arch "$arch")
    $deps_only && in_root_arguments+=(--deps-only)
    "${as_root[@]}" chroot --userspec="$(id -u):$(id -g)" "$root" /usr/bin/env -i \
        PATH=/usr/bin:/bin HOME=/tmp LC_ALL=C ${SOURCE_DATE_EPOCH:+SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH} \
        bash "$root_project/tools/build-linux-static.sh" "${in_root_arguments[@]}" ||
        die "the build in the Debian $root_suite root failed (logs in $inner$arch_folder/logs)"
    # What the release reads beside the programs: the stamps and the
    # dependencies' unpacked sources (their licences).
    for part in stamps src; do
        [ -L "$out/$part" ] || rm -rf "${out:?}/$part"
        ln -sfn "root$root_project/build-linux-static/$part" "$out/$part"
    done
    # Left by the build on this machine's own compiler, before the root.
    rm -rf "$out/deps" "$out/deps-build" "$out/sources"
    echo "Built in the Debian $root_suite root in $((SECONDS - started)) s"
    $deps_only && exit 0
    # The programs only: the build folder is the root's.
    programs=$out$arch_folder/demo
    [ -f "$programs/CMakeCache.txt" ] && rm -rf "$programs"
    mkdir -p "$programs"
    for program in demo demo-capture; do
        cp -p "$inner$arch_folder/demo/$program" "$programs/$program"
    done
    echo "Linux $arch programs in $programs: demo, demo-capture"
    exit 0
fi

# --- Inside the root ---------------------------------------------------------
readonly sources_dir=$out/sources
readonly src_dir=$out$arch_folder/src
readonly work_dir=$out$arch_folder/deps-build
readonly prefix=$out$arch_folder/deps
readonly stamps=$out$arch_folder/stamps
readonly logs=$out$arch_folder/logs
# Paths of the tree never reach the objects: the same sources give the same
# bytes wherever they are built. Quoted for the shell, which runs make's
# commands, so that a path with a blank stays one flag.
path_flags=$(printf '%q' "-ffile-prefix-map=$project=.")
readonly path_flags
target_cmake_options=(-DCMAKE_C_FLAGS="$path_flags" -DCMAKE_CXX_FLAGS="$path_flags")
target_configure_options=()
target_configure_env=()
readonly target_compile_flags=$path_flags
# The compiler and C library, recorded in every dependency's stamp.
case "$arch" in
    x86_64)
        toolchain_packages=(gcc-10 g++-10 libstdc++-10-dev libc6-dev binutils)
        compilers=(gcc g++)
        ;;
    arm64)
        toolchain_packages=(gcc-10-$arm64_triplet g++-10-$arm64_triplet libstdc++-10-dev-arm64-cross
                            libc6-dev-arm64-cross binutils-$arm64_triplet)
        compilers=("$arm64_triplet-gcc" "$arm64_triplet-g++")
        target_cmake_options+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLINUX_STATIC_DEPS_PREFIX="$prefix")
        target_configure_options+=(--host="$arm64_triplet")
        target_configure_env+=(CC="$arm64_triplet-gcc" CXX="$arm64_triplet-g++" AR="$arm64_triplet-ar"
                               RANLIB="$arm64_triplet-ranlib" STRIP="$arm64_triplet-strip")
        ;;
esac
target_compiler=$(dpkg-query -W -f '${Package} ${Version}\n' "${toolchain_packages[@]}" | paste -sd ' ')
readonly target_compiler

for tool in "${compilers[@]}" cmake make dpkg-source pkg-config; do
    command -v "$tool" >/dev/null || die "$tool is missing in the root"
done
mkdir -p "$sources_dir" "$src_dir" "$work_dir" "$prefix" "$stamps" "$logs"

build_sfml() {
    local dsc version options description
    dsc=$(pinned_dsc libsfml)
    version=$(debian_version "$dsc")
    options=(
        -DCMAKE_BUILD_TYPE=Release
        -DBUILD_SHARED_LIBS=OFF
        -DSFML_BUILD_NETWORK=OFF
        -DSFML_BUILD_EXAMPLES=OFF -DSFML_BUILD_DOC=OFF
    )
    # SFML's package file, for a static SFML, links the audio module's users
    # with FLAC, Vorbis and Ogg for its sound file readers. The demo only
    # streams (sf::SoundStream), whose objects never refer to the readers: the
    # lines go, and the link proves that nothing needs them. OpenGL is named
    # as libGL, which every desktop has; libOpenGL often is not installed.
    local drop_codecs='/sfml_bind_dependency(TARGET \(Vorbis\|FLAC\) /d'
    local legacy_gl='s/SEARCH_NAMES "OpenGL" "GL"/SEARCH_NAMES "GL"/'
    description="libsfml $version ${options[*]} $path_flags $drop_codecs $legacy_gl freetype $(cat "$stamps/freetype")"
    if is_built sfml "$description"; then
        echo "libsfml $version: already built"
        return 0
    fi
    local start=$SECONDS
    echo "Building libsfml $version"
    rm -f "$stamps/sfml" "$logs/sfml.log"
    unpack sfml "$dsc"
    local config=$src_dir/sfml/cmake/SFMLConfigDependencies.cmake.in
    sed -i -e "$drop_codecs" -e "$legacy_gl" "$config"
    ! grep -q 'TARGET \(Vorbis\|FLAC\) ' "$config" || die "could not take the sound file readers' libraries out of SFML's package file"
    grep -q 'SEARCH_NAMES "GL")' "$config" || die "could not name libGL as SFML's OpenGL library"
    cmake_install sfml "${options[@]}" \
        -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
    echo "$description" >"$stamps/sfml"
    echo "libsfml $version: built in $((SECONDS - start)) s"
}

started=$SECONDS
build_freetype
build_sfml
build_openmpt
echo "Dependencies ready in $prefix ($((SECONDS - started)) s)"
$deps_only && exit 0

# --- The demo itself --------------------------------------------------------
# demo and demo-capture, not stripped, in build-linux-static/demo (for
# arm64 in build-linux-static/arm64/demo).
readonly demo_build=$out$arch_folder/demo
echo "Building the static Linux $arch demo and demo-capture"
run_logged demo cmake -S "$project" -B "$demo_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DLINUX_STATIC_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DDEMO_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$path_flags"
run_logged demo cmake --build "$demo_build" -j"$jobs" --target demo demo-capture
echo "Linux programs in $demo_build: demo, demo-capture"
