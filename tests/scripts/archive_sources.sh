#!/usr/bin/env bash
# tools/debian-sources.sh finds the Debian archive to fetch the source
# packages from in every form of apt source that apt takes and that reaches
# the network, and says why when none does. Each case is a folder standing
# for / (tests/fixtures/apt-sources/CASE: etc/apt and etc/os-release), with
# the source the builds must fetch from or the words their refusal must hold;
# "CASE debootstrap" asks for an archive debootstrap can take (http(s) only).
# Usage: archive_sources.sh PROJECT_DIR
set -u
project=$1
fixtures=$project/tests/fixtures/apt-sources
failures=0

# CASE [TAKER]|the source chosen, or "refused: " and the words of the message
cases=(
    "one-line|http://deb.debian.org/debian/"
    "deb822|https://deb.debian.org/debian"
    "cloud-mirror-file|https://deb.debian.org/debian"
    "mirror-file-priorities|https://near.example.org/debian/"
    "mirror-list-gz|http://ftp.example.org/debian"
    "mirror-http|mirror+https://mirrors.example.org/debian.txt"
    "mirror-plain|mirror://mirrors.example.org/debian.txt"
    "tor|tor+http://2s4yqjx5ul6okpp3f2gaunr2syex5jgbfpfvhxxbbjwnrsvbk5v3qbid.onion/debian"
    "disc-then-network|http://ftp.de.debian.org/debian"
    "trixie|http://deb.debian.org/debian"
    "bookworm-before-own-release|http://bookworm.example.org/debian"
    "disc-only|refused: no apt source reaches a Debian archive over the network (cdrom:/: an installation disc, not a network archive); add one, e.g. the line 'deb http://deb.debian.org/debian bookworm main' to"
    "local-archive-only|refused: (file:/srv/debian: a local archive, not a network one; copy:/media/usb/debian: a local archive, not a network one)"
    "mirror-list-missing|refused: (mirror+file:///etc/apt/mirrors/debian.list: its mirror list /etc/apt/mirrors/debian.list is missing)"
    "mirror-list-local-only|refused: (mirror+file:///etc/apt/mirrors/debian.list: its mirror list /etc/apt/mirrors/debian.list names no http(s) mirror)"
    "ftp-only|refused: (ftp://ftp.example.org/debian: a transport this build does not take"
    "no-sources|refused: no apt source for a Debian release (main) in"
    "cloud-mirror-file debootstrap|https://deb.debian.org/debian"
    "tor-then-network debootstrap|http://deb.debian.org/debian"
    "tor-then-network|tor+http://2s4yqjx5ul6okpp3f2gaunr2syex5jgbfpfvhxxbbjwnrsvbk5v3qbid.onion/debian"
    "mirror-http debootstrap|refused: (mirror+https://mirrors.example.org/debian.txt: apt's own transport, and debootstrap takes only http(s))"
)

for entry in "${cases[@]}"; do
    read -r name taker <<<"${entry%%|*}"
    expected=${entry#*|}
    # shellcheck disable=SC2034,SC1091 # (script_name begins its messages)
    output=$( (script_name=debian-sources.sh
               . "$project/tools/debian-sources.sh"
               archive_url "$fixtures/$name" "$taker") 2>&1)
    status=$?
    case "$expected" in
        "refused: "*) [ "$status" -ne 0 ] && [[ "$output" == *"${expected#refused: }"* ]] ;;
        *) [ "$status" -eq 0 ] && [ "$output" = "$expected" ] ;;
    esac || { echo "FAIL: $name $taker: status $status, '$output'; expected $expected"; failures=$((failures + 1)); continue; }
    echo "ok: $name $taker: $output"
done
exit "$failures"
