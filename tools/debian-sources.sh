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
# (added to every compilation, and recorded in every stamp; may be empty) and
# target_compiler (the compiler's and C library's package versions, recorded
# in every stamp: another compiler builds the dependencies again).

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

# Runs a command with its output in logs/NAME.log; on failure says where to look.
run_logged() {
    local name=$1
    shift
    if ! "$@" >>"$logs/$name.log" 2>&1; then
        tail -n 20 "$logs/$name.log" >&2
        die "$name failed: $* (whole log: $logs/$name.log)"
    fi
}

# Each Debian release suite this machine's apt sources name with the archive
# that serves it, as "suite url" lines: one-line .list files and deb822
# .sources files, main component only, without -updates, -security and the like.
release_sources() {
    local one_line=() deb822=() file
    [ -f /etc/apt/sources.list ] && one_line+=(/etc/apt/sources.list)
    for file in /etc/apt/sources.list.d/*.list; do [ -f "$file" ] && one_line+=("$file"); done
    for file in /etc/apt/sources.list.d/*.sources; do [ -f "$file" ] && deb822+=("$file"); done
    if [ ${#one_line[@]} -gt 0 ]; then
        awk '
            /^[ \t]*deb(-src)?[ \t]/ {
                line = $0
                sub(/#.*/, "", line)
                gsub(/\[[^]]*\]/, "", line)
                n = split(line, field, /[ \t]+/)
                main = 0
                for (i = 4; i <= n; ++i) if (field[i] == "main") main = 1
                if (n >= 4 && main && field[3] ~ /^[a-z]+$/) print field[3], field[2]
            }' "${one_line[@]}"
    fi
    for file in "${deb822[@]}"; do
        awk '
            function flush(   n, i, suite, uri) {
                if (uris != "" && tolower(enabled) != "no" && (" " components " ") ~ / main /) {
                    split(uris, uri, /[ \t]+/)
                    n = split(suites, suite, /[ \t]+/)
                    for (i = 1; i <= n; ++i) if (suite[i] ~ /^[a-z]+$/) print suite[i], uri[1]
                }
                uris = ""; suites = ""; components = ""; enabled = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            {
                key = tolower($0); sub(/:.*/, "", key)
                value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
                if (key == "uris") uris = value
                else if (key == "suites") suites = value
                else if (key == "components") components = value
                else if (key == "enabled") enabled = value
            }
            END { flush() }' "$file"
    done
}

# The archive to take the sources from: the one the apt sources name for
# bookworm itself, else for the release this machine runs, else for the first
# release they name.
archive_url() {
    local sources codename chosen
    sources=$(release_sources)
    codename=$( (. /etc/os-release && echo "${VERSION_CODENAME:-}") 2>/dev/null || true)
    chosen=$(printf '%s\n' "$sources" | awk -v suite="$debian_suite" '$1 == suite { print $2; exit }')
    [ -n "$chosen" ] || chosen=$(printf '%s\n' "$sources" | awk -v suite="$codename" '$1 == suite { print $2; exit }')
    [ -n "$chosen" ] || chosen=$(printf '%s\n' "$sources" | awk 'NF == 2 { print $2; exit }')
    echo "$chosen"
}

# Fetches the three source packages into sources/ once, and again when the
# archive changes. apt checks the archive's release file against the Debian
# archive keyring and every file against the hashes it lists; the private
# list, state and cache folders keep this machine's own apt set-up untouched.
fetch_sources() {
    local url
    url=$(archive_url)
    [ -n "$url" ] || die "no apt source for a Debian release (main) in /etc/apt/sources.list or /etc/apt/sources.list.d"
    [[ "$url" =~ ^https?://[A-Za-z0-9._~:/%+-]+$ ]] || die "the archive URL '$url' from the apt sources is not a plain http(s) URL"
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
    indexes=$(apt-get "${apt_options[@]}" indextargets --format '$(FILENAME)' 'Created-By: Sources')
    [ -n "$indexes" ] || die "apt fetched no Sources index of Debian $debian_suite from $url (see $logs/apt-update.log)"
    # shellcheck disable=SC2086
    check_pins < <(/usr/lib/apt/apt-helper cat-file $indexes)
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
    (cd "$work_dir/openmpt" && run_logged openmpt env "${target_configure_env[@]}" \
        CFLAGS="$compile_flags" CXXFLAGS="$compile_flags" \
        PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= \
        "$src_dir/openmpt/configure" --prefix="$prefix" "${options[@]}")
    run_logged openmpt make -C "$work_dir/openmpt" -j"$jobs"
    run_logged openmpt make -C "$work_dir/openmpt" install
    echo "$description" >"$stamps/openmpt"
    echo "libopenmpt $version: built in $((SECONDS - start)) s"
}
