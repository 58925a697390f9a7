#!/usr/bin/env bash
# Builds the demo for Linux x86_64 as one program that runs on a desktop that
# has never had the project's libraries, into build-linux-static/demo/.
#
#   tools/build-linux-static.sh              dependencies, then demo and
#                                            demo-capture
#   tools/build-linux-static.sh --deps-only  only the dependencies
#
# SFML 2.5.1 (graphics, window, system and audio), FreeType and libopenmpt
# 0.6.9 are Debian 12's (bookworm's) own source packages, on Debian 12 and 13
# alike, fetched and checked as the Windows build does (tools/debian-sources.sh)
# and built once, statically, into build-linux-static/deps, with this
# machine's compiler; the C++ runtime is linked in too.
# The programs load only libraries every desktop has: the C library, OpenGL
# (libGL), X11 and its extensions, OpenAL and udev. SFML's audio module keeps
# its sound file readers, but the demo plays only through sf::SoundStream,
# which never reaches them: the programs link without FLAC, Vorbis and Ogg.
# Every file name of the build folder is mapped to a relative one in what the
# compiler writes, so the programs do not depend on where the tree lies.
set -euo pipefail

readonly script_name=build-linux-static.sh
# shellcheck source-path=SCRIPTDIR source=debian-sources.sh
. "$(dirname "$0")/debian-sources.sh"

deps_only=false
for argument in "$@"; do
    case "$argument" in
        --deps-only) deps_only=true ;;
        -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown argument '$argument' (try --help)" ;;
    esac
done

cd "$(dirname "$0")/.."
readonly project=$PWD
check_tree_path "$project"
readonly out=$project/build-linux-static
readonly apt_dir=$out/apt
readonly sources_dir=$out/sources
readonly src_dir=$out/src
readonly work_dir=$out/deps-build
readonly prefix=$out/deps
readonly stamps=$out/stamps
readonly logs=$out/logs
readonly toolchain=$project/cmake/linux-static-x86_64.cmake
# Paths of the tree never reach the objects: the same sources give the same
# bytes wherever they are built. Quoted for the shell, which runs make's
# commands, so that a path with a blank stays one flag.
path_flags=$(printf '%q' "-ffile-prefix-map=$project=.")
readonly path_flags
target_cmake_options=(-DCMAKE_C_FLAGS="$path_flags" -DCMAKE_CXX_FLAGS="$path_flags")
target_configure_options=()
target_configure_env=()
readonly target_compile_flags=$path_flags
jobs=$(nproc)
readonly jobs

[ "$(uname -m)" = x86_64 ] || die "this builds x86_64 programs on an x86_64 machine; this one is $(uname -m)"
tools/install-deps.sh $(cat tools/linux-static-packages.txt) || die "could not install the packages in tools/linux-static-packages.txt"
for tool in gcc g++ cmake make dpkg-source apt-get pkg-config; do
    command -v "$tool" >/dev/null || die "$tool is missing after installing tools/linux-static-packages.txt"
done
[ -r "$archive_keyring" ] || die "the Debian archive keyring $archive_keyring is missing"
mkdir -p "$apt_dir" "$sources_dir" "$src_dir" "$work_dir" "$prefix" "$stamps" "$logs"

build_sfml() {
    local dsc version options description
    dsc=$(checked_dsc libsfml "$sfml_upstream")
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
fetch_sources
build_freetype
build_sfml
build_openmpt
echo "Dependencies ready in $prefix ($((SECONDS - started)) s)"
$deps_only && exit 0

# --- The demo itself --------------------------------------------------------
# demo and demo-capture, not stripped, in build-linux-static/demo.
readonly demo_build=$out/demo
echo "Building the static Linux demo and demo-capture"
run_logged demo cmake -S "$project" -B "$demo_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DLINUX_STATIC_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DDEMO_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$path_flags"
run_logged demo cmake --build "$demo_build" -j"$jobs" --target demo demo-capture
echo "Linux programs in $demo_build: demo, demo-capture"
