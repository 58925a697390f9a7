# shellcheck shell=bash disable=SC2154
# (debian_suite and die come from tools/debian-sources.sh, which sources this)
# Which Debian archive this machine's apt sources lead to: every form of
# source apt takes (one-line .list files and deb822 .sources files; http(s),
# mirror lists on this machine or the network, tor+), read without apt, so
# that the static builds fetch from the archive the machine is set up for.
# Functions only.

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
