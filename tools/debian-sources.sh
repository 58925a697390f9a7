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

# Runs a command with its output in logs/NAME.log; on failure says where to look.
run_logged() {
    local name=$1
    shift
    if ! "$@" >>"$logs/$name.log" 2>&1; then
        tail -n 20 "$logs/$name.log" >&2
        die "$name failed: $* (whole log: $logs/$name.log)"
    fi
}

# Each Debian release suite that the apt sources under SYSTEM (a folder standing
# for /: empty for this machine's own) name, with each source URI that serves
# it, as "suite uri" lines: one-line .list files and deb822 .sources files,
# main component only, without -updates, -security and the like.
release_sources() {
    local system=$1 one_line=() deb822=() file
    [ -f "$system/etc/apt/sources.list" ] && one_line+=("$system/etc/apt/sources.list")
    for file in "$system"/etc/apt/sources.list.d/*.list; do [ -f "$file" ] && one_line+=("$file"); done
    for file in "$system"/etc/apt/sources.list.d/*.sources; do [ -f "$file" ] && deb822+=("$file"); done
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
        # A line that starts with a blank continues the field before it.
        awk '
            function words(text, list) {
                gsub(/^[ \t]+|[ \t]+$/, "", text)
                return text == "" ? 0 : split(text, list, /[ \t]+/)
            }
            function flush(   n, m, i, j, main, suite, uri, component) {
                main = 0
                m = words(field["components"], component)
                for (i = 1; i <= m; ++i) if (component[i] == "main") main = 1
                if (main && tolower(field["enabled"]) != "no") {
                    m = words(field["uris"], uri)
                    n = words(field["suites"], suite)
                    for (i = 1; i <= n; ++i) if (suite[i] ~ /^[a-z]+$/) for (j = 1; j <= m; ++j) print suite[i], uri[j]
                }
                split("", field)
                key = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { if (key != "") field[key] = field[key] " " $0; next }
            {
                key = tolower($0); sub(/:.*/, "", key)
                value = $0; sub(/^[^:]*:[ \t]*/, "", value); sub(/[ \t]+$/, "", value)
                field[key] = value
            }
            END { flush() }' "$file"
    done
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

# Characters a source URI may have in the private source list: no blanks,
# brackets or comment signs.
readonly plain_uri='^[a-z+]+://[A-Za-z0-9._~:/%+-]+$'

# The URIs of a mirror list (apt's mirror+file: one URI a line, metadata after
# a tab or blank, # comments; compressed as its name says), in the order apt
# tries them: lowest "priority:" first, without one last, in the list's order
# where they are equal (apt picks among those at random).
mirror_list_uris() {
    local list=$1 reader=(cat)
    case "$list" in
        *.gz) reader=(gzip -dc) ;;
        *.xz) reader=(xz -dc) ;;
        *.bz2) reader=(bzip2 -dc) ;;
        *.lzma) reader=(xz --format=lzma -dc) ;;
        *.zst) reader=(zstd -dc) ;;
        *.lz4) reader=(lz4 -dc) ;;
    esac
    local text
    text=$("${reader[@]}" <"$list") || return 1
    printf '%s\n' "$text" | awk '
        /^[ \t]*(#|$)/ { next }
        {
            priority = "none"
            for (i = 2; i <= NF; ++i) if ($i ~ /^priority:[0-9]+$/) priority = substr($i, 10) + 0
            print (priority == "none" ? 1 : 0), priority, NR, $1
        }' | sort -k1,1n -k2,2n -k3,3n | awk '{ print $4 }'
}

# What TAKER (apt or debootstrap) is to fetch from for the source URI URI
# of the apt sources under SYSTEM: prints it (status 0), or why that source
# cannot serve (status 1).
#   http://, https://          the archive itself
#   mirror+file:, mirror+copy: a mirror list on this machine: its first
#                              http(s) mirror in apt's order
#   mirror://, mirror+http(s)://, tor+http(s)://
#                              passed on to apt as they are: the mirror list is
#                              on the network, or the transport is apt's own;
#                              refused for debootstrap, which takes only http(s)
#   file:, copy:, cdrom:       refused: a local archive or an installation
#                              disc holds only what was put on it
source_archive() {
    local system=$1 source_uri=$2 taker=$3
    case "$source_uri" in
        http://*|https://*)
            [[ "$source_uri" =~ $plain_uri ]] || { echo "not a plain URI"; return 1; }
            echo "$source_uri"
            ;;
        mirror://*|mirror+http://*|mirror+https://*|tor+http://*|tor+https://*)
            [ "$taker" = apt ] || { echo "apt's own transport, and debootstrap takes only http(s)"; return 1; }
            [[ "$source_uri" =~ $plain_uri ]] || { echo "not a plain URI"; return 1; }
            echo "$source_uri"
            ;;
        mirror+file:*|mirror+copy:*)
            local list=${source_uri#mirror+*:} entry
            [[ "$list" == ///* ]] && list=${list#//}
            [[ "$list" == /* ]] || { echo "not a mirror list on this machine"; return 1; }
            [ -r "$system$list" ] || { echo "its mirror list $list is missing"; return 1; }
            local entries
            entries=$(mirror_list_uris "$system$list") || { echo "its mirror list $list cannot be read"; return 1; }
            while read -r entry; do
                case "$entry" in
                    http://*|https://*) [[ "$entry" =~ $plain_uri ]] && { echo "$entry"; return 0; } ;;
                esac
            done <<<"$entries"
            echo "its mirror list $list names no http(s) mirror"
            return 1
            ;;
        file:*|copy:*) echo "a local archive, not a network one"; return 1 ;;
        cdrom:*) echo "an installation disc, not a network archive"; return 1 ;;
        *) echo "a transport this build does not take (http, https, mirror, mirror+file, mirror+http(s), tor+http(s))"; return 1 ;;
    esac
}

# The source to fetch from, for the apt sources under SYSTEM (empty: this
# machine's) and TAKER (apt, the default, or debootstrap): the first that can
# serve among those the apt sources name for bookworm itself, else for the
# release SYSTEM runs, else for any release.
archive_url() {
    local system=$1 taker=${2:-apt} sources codename wanted source_suite source_uri archive refused=()
    sources=$(release_sources "$system")
    [ -n "$sources" ] || die "no apt source for a Debian release (main) in $system/etc/apt/sources.list or $system/etc/apt/sources.list.d"
    codename=$( (. "$system/etc/os-release" && echo "${VERSION_CODENAME:-}") 2>/dev/null || true)
    for wanted in "$debian_suite" "$codename" any; do
        while read -r source_suite source_uri; do
            [ "$wanted" = any ] || [ "$source_suite" = "$wanted" ] || continue
            if archive=$(source_archive "$system" "$source_uri" "$taker"); then
                echo "$archive"
                return 0
            fi
            [ "$wanted" = any ] && refused+=("$source_uri: $archive")
        done <<<"$sources"
    done
    die "no apt source reaches a Debian archive over the network ($(printf '%s\n' "${refused[@]}" | awk '!seen[$0]++' | paste -sd ';' | sed 's/;/; /g')); add one, e.g. the line 'deb http://deb.debian.org/debian $debian_suite main' to $system/etc/apt/sources.list"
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
