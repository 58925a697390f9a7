# shellcheck shell=bash disable=SC2034,SC2154
# (the sourcing script names its folders and uses the versions)
# Debian's own source packages of the demo's dependencies (FreeType, SFML,
# libopenmpt), fetched and checked for the static builds: tools/build-windows.sh
# and tools/build-linux-static.sh, and the steps both builds share. Source it;
# it defines constants and functions only.
#
# The sourcing script sets script_name (which begins every error message)
# and, before calling the functions, folders of its own: apt_dir (apt's
# private state), sources_dir (the fetched source packages), src_dir (the
# unpacked trees), work_dir (the dependencies' build trees), prefix (where
# they are installed), stamps and logs; jobs (parallel build jobs); and for
# its target: the arrays target_cmake_options (added to every CMake
# configuration), target_configure_options and target_configure_env (added to
# libopenmpt's configure and its environment), target_compile_flags
# (added to every compilation, and recorded in every stamp; may be empty;
# quoted as for the shell, so that a flag naming a path with a blank stays
# one flag: printf %q) and target_compiler (the compiler's and C library's
# package versions, recorded in every stamp: another compiler builds the
# dependencies again).

# Suite whose source packages hold the versions the builds are made and tested
# with, on Debian 12 and 13 alike.
readonly debian_suite=bookworm
readonly archive_keyring=/usr/share/keyrings/debian-archive-keyring.gpg
# The source packages the builds take, "PACKAGE VERSION SHA-256", the last
# the hash of the package's .dsc file, which holds the hashes of all its other
# files: the same inputs on every machine and in every later build. When the
# archive has moved on to another version, the fetch stops and says so rather
# than build something else; taking the new version is a change to these lines.
readonly pinned_sources=(
    "libsfml 2.5.1+dfsg-2 1c257034ab392948e77ddaae31a8ac3ef8f3daf74605e68b7cfab2bb7131854c"
    "freetype 2.12.1+dfsg-5+deb12u4 eead829b4bc79107e8e79c4da006110dffe264f9d48b3ba02f76cf7e84b64389"
    "libopenmpt 0.6.9-1 f0504c2883443edfe81df5a8940b281707a223304f68dc2d53b37b617cc1e557"
)

die() { echo "$script_name: $*" >&2; exit 1; }

# shellcheck source-path=SCRIPTDIR source=apt-sources.sh
. "$(dirname "${BASH_SOURCE[0]}")/apt-sources.sh"

# Runs a command with its output in logs/NAME.log; on failure says where to look.
run_logged() {
    local name=$1
    shift
    if ! "$@" >>"$logs/$name.log" 2>&1; then
        tail -n 20 "$logs/$name.log" >&2
        die "$name failed: $* (whole log: $logs/$name.log)"
    fi
}

# Stops at once when the tree's path PATH has a character the dependencies'
# builds cannot take: automake refuses these in its build folder's path, and
# make and the compilers' option files would read them as quotes, comments or
# expansions. A blank is fine.
check_tree_path() {
    [[ "$1" != *[\\\"#\$\&\'\`]* && "$1" != *[$'\t\n']* ]] ||
        die "the tree's path '$1' has a character the dependencies' builds cannot take (\\ \" # \$ & ' \` or a tab or line break); clone or move the tree to a path without them"
}

# A path to the folder PATH with no blank in it, for debootstrap, which
# splits its target's path at blanks: PATH itself, or a new link to it in
# /tmp, which the caller removes.
blank_free_path() {
    if [[ "$1" != *[[:space:]]* ]]; then
        echo "$1"
        return 0
    fi
    local link
    link=$(mktemp -u /tmp/talix-root.XXXXXX)
    ln -s "$1" "$link" && echo "$link"
}

# Fetches the three source packages into sources/ once, and again when the
# archive changes. apt checks the archive's release file against the Debian
# archive keyring and every file against the hashes it lists; the private
# list, state and cache folders keep this machine's own apt set-up untouched.
fetch_sources() {
    local url
    url=$(archive_url "") || exit 1
    local stamp=$stamps/sources stamp_text="$debian_suite $url ${pinned_sources[*]}"
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ] && return 0
    echo "Fetching the source packages of Debian $debian_suite from $url"
    rm -f "$stamp"
    rm -rf "$apt_dir" "$sources_dir"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$sources_dir"
    printf 'deb-src [signed-by=%s] %s %s main\n' "$archive_keyring" "$url" "$debian_suite" >"$apt_dir/sources.list"
    local apt_options=(
        -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
        -o Dir::Etc::sourceparts=-
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
    )
    run_logged apt-update apt-get -q "${apt_options[@]}" update
    local indexes
    mapfile -t indexes < <(apt-get "${apt_options[@]}" indextargets --format '$(FILENAME)' 'Created-By: Sources')
    [ ${#indexes[@]} -gt 0 ] || die "apt fetched no Sources index of Debian $debian_suite from $url (see $logs/apt-update.log)"
    check_pins < <(/usr/lib/apt/apt-helper cat-file "${indexes[@]}")
    local wanted=() pin package version
    for pin in "${pinned_sources[@]}"; do
        read -r package version _ <<<"$pin"
        wanted+=("$package=$version")
    done
    (cd "$sources_dir" && run_logged apt-source apt-get -q "${apt_options[@]}" source --download-only "${wanted[@]}")
    echo "$stamp_text" >"$stamp"
}

# "PACKAGE VERSION SHA-256" of every source package in a Sources index read
# from standard input, the hash that of its .dsc file.
index_dscs() {
    awk '
        /^[^ \t]/ { field = $1 }
        /^Package:/ { package = $2 }
        /^Version:/ { version = $2 }
        field == "Checksums-Sha256:" && /^[ \t]/ && $3 ~ /\.dsc$/ { sha = $1 }
        /^[ \t]*$/ { if (package != "") print package, version, sha; package = version = sha = field = "" }
        END { if (package != "") print package, version, sha }'
}

# Stops unless the Sources index read from standard input holds every pinned
# source package at its pinned version and .dsc hash.
check_pins() {
    local available pin package version sha found archive_sha
    available=$(index_dscs)
    for pin in "${pinned_sources[@]}"; do
        read -r package version sha <<<"$pin"
        found=$(printf '%s\n' "$available" | awk -v package="$package" '$1 == package { print $2, $3 }')
        [ -n "$found" ] || die "the archive's $debian_suite has no source package $package (pinned at $version); nothing was built"
        archive_sha=$(printf '%s\n' "$found" | awk -v version="$version" '$1 == version { print $2; exit }')
        if [ -z "$archive_sha" ]; then
            die "the archive has moved on: $package is pinned at $version, but Debian $debian_suite now has" \
                "$(printf '%s\n' "$found" | awk '{ print $1 }' | paste -sd ' ') and no longer the pinned version;" \
                "nothing was built from other sources. To take the new version, review its changes and put its" \
                "version and its .dsc's SHA-256 (from the archive's Sources index, or sha256sum of the .dsc" \
                "that apt-get source fetches) in pinned_sources in tools/debian-sources.sh; the dependencies are" \
                "then built again and the programs' bytes change"
        fi
        [ "$archive_sha" = "$sha" ] ||
            die "the archive's $package $version has a .dsc with SHA-256 $archive_sha, not the pinned $sha:" \
                "the same version with other contents; nothing was built. Find out why before changing the pin"
    done
}

# The one .dsc file of a source package in sources/.
dsc_of() {
    local found=("$sources_dir/$1"_*.dsc)
    [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || die "expected one $1 .dsc in $sources_dir, found: ${found[*]}"
    echo "${found[0]}"
}

# Unpacks a source package afresh into src/NAME with Debian's patches
# applied; dpkg-source checks every file against the .dsc's checksums.
unpack() {
    local name=$1 dsc=$2
    rm -rf "${src_dir:?}/$name"
    run_logged "$name" dpkg-source -x "$dsc" "$src_dir/$name"
}

# True when the stamp of NAME records exactly DESCRIPTION.
is_built() {
    [ -f "$stamps/$1" ] && [ "$(cat "$stamps/$1")" = "$2" ]
}

# The Debian version of a .dsc: 2.5.1+dfsg-2.
debian_version() {
    sed -n 's/^Version: *//p' "$1"
}

# The .dsc of PACKAGE in sources/, refused unless it is the pinned version
# with the pinned hash.
pinned_dsc() {
    local pin package version sha dsc
    for pin in "${pinned_sources[@]}"; do
        read -r package version sha <<<"$pin"
        [ "$package" = "$1" ] && break
    done
    [ "$package" = "$1" ] || die "no pinned version of $1 in tools/debian-sources.sh"
    dsc=$(dsc_of "$1")
    [ "$(debian_version "$dsc")" = "$version" ] || die "$dsc is $1 $(debian_version "$dsc"), not the pinned $version"
    [ "$(sha256sum <"$dsc" | awk '{ print $1 }')" = "$sha" ] || die "$dsc has not the pinned SHA-256 $sha"
    echo "$dsc"
}

# Configures src/NAME with the target's and the given options, builds it and
# installs it into the prefix.
cmake_install() {
    local name=$1
    shift
    rm -rf "${work_dir:?}/$name"
    run_logged "$name" cmake -S "$src_dir/$name" -B "$work_dir/$name" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${target_cmake_options[@]}" "$@"
    run_logged "$name" cmake --build "$work_dir/$name" -j"$jobs"
    run_logged "$name" cmake --install "$work_dir/$name"
}

# FreeType as a static library without the optional libraries, as both builds
# take it (SFML's text needs only the core).
build_freetype() {
    local dsc version options description
    dsc=$(pinned_dsc freetype)
    version=$(debian_version "$dsc")
    options=(
        -DCMAKE_BUILD_TYPE=Release
        -DBUILD_SHARED_LIBS=OFF
        -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    )
    description="freetype $version ${options[*]}${target_compile_flags:+ $target_compile_flags} compiler $target_compiler"
    if is_built freetype "$description"; then
        echo "freetype $version: already built"
        return 0
    fi
    local start=$SECONDS
    echo "Building freetype $version"
    rm -f "$stamps/freetype" "$logs/freetype.log"
    unpack freetype "$dsc"
    cmake_install freetype "${options[@]}"
    echo "$description" >"$stamps/freetype"
    echo "freetype $version: built in $((SECONDS - start)) s"
}

# libopenmpt as a static library, decoding only what the demo needs (no
# compressed sample formats, no player, no sound output).
build_openmpt() {
    local dsc version options description
    dsc=$(pinned_dsc libopenmpt)
    version=$(debian_version "$dsc")
    options=(
        "${target_configure_options[@]}"
        --enable-static --disable-shared
        --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc
        --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile
        --without-portaudio --without-portaudiocpp --without-pulseaudio --without-sndfile --without-flac
    )
    # The sources by a path relative to the build tree: automake refuses a
    # source path with a blank in it, and __FILE__, which libopenmpt keeps in
    # its messages, then names no folder of this machine.
    options+=(--srcdir="$(realpath -m --relative-to="$work_dir/openmpt" "$src_dir/openmpt")")
    # Without -g: configure's default flags add debug information that makes
    # the static library 130 MB and every program linked with it 100 MB.
    local compile_flags="-O2${target_compile_flags:+ $target_compile_flags}"
    description="libopenmpt $version ${options[*]} flags $compile_flags compiler $target_compiler"
    if is_built openmpt "$description"; then
        echo "libopenmpt $version: already built"
        return 0
    fi
    local start=$SECONDS
    echo "Building libopenmpt $version (the longest step)"
    rm -f "$stamps/openmpt" "$logs/openmpt.log"
    unpack openmpt "$dsc"
    rm -rf "$work_dir/openmpt"
    mkdir -p "$work_dir/openmpt"
    # configure splits CFLAGS at every blank, quotes or not; the compiler
    # reads them from a file of its own (@FILE) instead, as the shell would.
    # Every compilation runs in the build tree, where the file is.
    printf '%s\n' "$compile_flags" >"$work_dir/openmpt/compile-flags"
    (cd "$work_dir/openmpt" && run_logged openmpt env "${target_configure_env[@]}" \
        CFLAGS=@compile-flags CXXFLAGS=@compile-flags \
        PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= \
        "$src_dir/openmpt/configure" --prefix="$prefix" "${options[@]}")
    run_logged openmpt make -C "$work_dir/openmpt" -j"$jobs"
    # The library goes in by hand: libtool's install step splits its target
    # folder at a blank. It is the only thing libtool installs (the .la file,
    # which nothing here reads, is left out); make installs the rest.
    run_logged openmpt make -C "$work_dir/openmpt" install-data
    run_logged openmpt install -D -m 644 "$work_dir/openmpt/.libs/libopenmpt.a" "$prefix/lib/libopenmpt.a"
    # pkg-config splits the paths it gives at every blank the .pc file leaves
    # unescaped.
    sed -i '/^prefix=/s/ /\\ /g' "$prefix/lib/pkgconfig/libopenmpt.pc"
    echo "$description" >"$stamps/openmpt"
    echo "libopenmpt $version: built in $((SECONDS - start)) s"
}
