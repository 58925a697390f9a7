#!/usr/bin/env bash
# Cross-builds the demo for 64-bit Windows with MinGW-w64, everything linked
# statically, into dist/windows/.
#
#   tools/build-windows.sh              dependencies, then demo.exe and
#                                       demo-capture.exe into dist/windows/
#   tools/build-windows.sh --deps-only  only the dependencies
#
# The dependencies (FreeType, SFML 2.5.1 without audio and network, libopenmpt
# 0.6.9) are Debian 12's (bookworm's) own source packages, fetched with
# `apt-get source` from the Debian archive this machine's apt sources name,
# for whichever release they name it (Debian 13 lists only trixie; the archive
# serves bookworm too), checked by apt against the archive's signed release
# file, and built once into build-windows/deps. A stamp file per dependency
# records what was built with which options; a later run skips a dependency
# whose stamp still matches, so only the first run needs the network and a few
# minutes. Nothing is installed outside build-windows/ except the Debian
# packages named in tools/windows-packages.txt.
set -euo pipefail

readonly script_name=build-windows.sh
readonly triplet=x86_64-w64-mingw32
# shellcheck source-path=SCRIPTDIR source=debian-sources.sh
. "$(dirname "$0")/debian-sources.sh"

deps_only=false
for argument in "$@"; do
    case "$argument" in
        --deps-only) deps_only=true ;;
        -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown argument '$argument' (try --help)" ;;
    esac
done

cd "$(dirname "$0")/.."
readonly project=$PWD
readonly out=$project/build-windows
readonly apt_dir=$out/apt
readonly sources_dir=$out/sources
readonly src_dir=$out/src
readonly work_dir=$out/deps-build
readonly prefix=$out/deps
readonly stamps=$out/stamps
readonly logs=$out/logs
readonly toolchain=$project/cmake/mingw-w64-x86_64.cmake
target_cmake_options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DWINDOWS_DEPS_PREFIX="$prefix")
target_configure_options=(--host="$triplet")
# The posix-thread compilers by name: the plain triplet names follow the
# machine's alternatives, which may pick the win32 thread model.
target_configure_env=(CC="$triplet-gcc-posix" CXX="$triplet-g++-posix"
                      AR="$triplet-ar" RANLIB="$triplet-ranlib" STRIP="$triplet-strip")
readonly target_compile_flags=
jobs=$(nproc)
readonly jobs

tools/install-deps.sh $(cat tools/windows-packages.txt) || die "could not install the packages in tools/windows-packages.txt"
for tool in "$triplet-gcc-posix" "$triplet-g++-posix" "$triplet-windres" "$triplet-ar" cmake make dpkg-source apt-get; do
    command -v "$tool" >/dev/null || die "$tool is missing after installing tools/windows-packages.txt"
done
[ -r "$archive_keyring" ] || die "the Debian archive keyring $archive_keyring is missing"
# The cross compiler and the MinGW-w64 runtime it links in, by their packages.
target_compiler=$(dpkg-query -W -f '${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev | paste -sd ' ')
readonly target_compiler
mkdir -p "$apt_dir" "$sources_dir" "$src_dir" "$work_dir" "$prefix" "$stamps" "$logs"

build_sfml() {
    local dsc version options description
    dsc=$(pinned_dsc libsfml)
    version=$(debian_version "$dsc")
    # SFML_USE_SYSTEM_DEPS: Debian's tarball drops SFML's prebuilt Windows
    # libraries, which the install step would otherwise copy; FreeType comes
    # from the prefix instead.
    options=(
        -DCMAKE_BUILD_TYPE=Release
        -DBUILD_SHARED_LIBS=OFF
        -DSFML_USE_STATIC_STD_LIBS=ON
        -DSFML_USE_SYSTEM_DEPS=ON
        -DSFML_BUILD_AUDIO=OFF -DSFML_BUILD_NETWORK=OFF
        -DSFML_BUILD_EXAMPLES=OFF -DSFML_BUILD_DOC=OFF
    )
    # SFML's package file names Windows' OpenGL library "OpenGL32", which
    # MinGW on a case-sensitive file system only has as libopengl32.a.
    local fix_opengl='s/"OpenGL32"/"opengl32"/'
    description="libsfml $version ${options[*]} $fix_opengl freetype $(cat "$stamps/freetype")"
    if is_built sfml "$description"; then
        echo "libsfml $version: already built"
        return 0
    fi
    local start=$SECONDS
    echo "Building libsfml $version"
    rm -f "$stamps/sfml" "$logs/sfml.log"
    unpack sfml "$dsc"
    sed -i "$fix_opengl" "$src_dir/sfml/cmake/SFMLConfigDependencies.cmake.in"
    grep -q '"opengl32"' "$src_dir/sfml/cmake/SFMLConfigDependencies.cmake.in" || die "could not correct the OpenGL library's name in SFML's package file"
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
# Configured with the MinGW toolchain in build-windows/demo; the two programs
# go to dist/windows/, each one self-contained file. demo-report.exe, the demo
# that reports its frame rate and music clock at its end, stays in the build
# folder for the tests.
readonly demo_build=$out/demo
readonly dist=$project/dist/windows
echo "Building demo.exe and demo-capture.exe"
run_logged demo cmake -S "$project" -B "$demo_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DWINDOWS_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DDEMO_TESTS=OFF
run_logged demo cmake --build "$demo_build" -j"$jobs" --target demo demo-capture demo-report
mkdir -p "$dist"
for program in demo demo-capture; do
    cp "$demo_build/$program.exe" "$dist/$program.exe"
    "$triplet-strip" "$dist/$program.exe"
done
echo "Windows programs in $dist:"
ls -l "$dist"
