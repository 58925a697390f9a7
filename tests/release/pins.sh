#!/usr/bin/env bash
# The static builds take only the pinned source packages
# (tools/debian-sources.sh): checked against an archive's Sources index that
# holds them, the fetch goes on; when the archive has moved on to another
# version, holds the pinned version with other contents, or lacks a package,
# it stops and names the package, the pinned version, what the archive has
# and what to do. No network: TEMPLATE is the archive's own entries of the
# three packages, with @PACKAGE:version@ and @PACKAGE:sha256@ where each case
# puts the pinned values or others.
# Usage: pins.sh PROJECT_DIR TEMPLATE
set -u
project=$1 template=$2
export LC_ALL=C
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

script_name=pins.sh
# shellcheck source=../../tools/debian-sources.sh
. "$project/tools/debian-sources.sh"
declare -A version sha
for pin in "${pinned_sources[@]}"; do
    read -r package pinned_version pinned_sha <<<"$pin"
    version[$package]=$pinned_version
    sha[$package]=$pinned_sha
done
for package in libsfml freetype libopenmpt; do
    [ -n "${version[$package]:-}" ] || { echo "FAIL: no pin of $package"; exit 1; }
done
readonly moved_on_suffix=+moved1
readonly other_sha=0000000000000000000000000000000000000000000000000000000000000000

# The template with every package's pinned values, but PACKAGE's FIELD
# (version, sha256 or stanza) replaced by VALUE ("" drops the stanza).
index_with() {
    local changed=$1 field=$2 value=$3 package expressions=()
    for package in "${!version[@]}"; do
        local v=${version[$package]} s=${sha[$package]}
        if [ "$package" = "$changed" ]; then
            [ "$field" = version ] && v=$value
            [ "$field" = sha256 ] && s=$value
        fi
        expressions+=(-e "s/@$package:version@/$v/g" -e "s/@$package:sha256@/$s/g")
    done
    sed "${expressions[@]}" "$template" | awk -v drop="$([ "$field" = stanza ] && echo "$changed")" '
        /^Package:/ { skip = ($2 == drop) }
        !skip { print }
        /^$/ { skip = 0 }'
}

# One case: PACKAGE FIELD VALUE, the status expected, then the phrases the
# message must hold.
check_case() {
    local package=$1 field=$2 value=$3 expected_status=$4 output status phrase
    shift 4
    index_with "$package" "$field" "$value" >"$work/Sources"
    output=$( (check_pins <"$work/Sources") 2>&1)
    status=$?
    [ "$status" -eq "$expected_status" ] ||
        fail "$package $field '$value': status $status, expected $expected_status; said: $output"
    for phrase in "$@"; do
        grep -qF -- "$phrase" <<<"$output" || fail "$package $field '$value': the message lacks '$phrase'; said: $output"
    done
    [ "$expected_status" -ne 0 ] || [ -z "$output" ] || fail "the pinned index: said '$output'"
}

check_case none version - 0
check_case freetype version "${version[freetype]}$moved_on_suffix" 1 \
    "moved on" "freetype is pinned at ${version[freetype]}" "now has ${version[freetype]}$moved_on_suffix" \
    "nothing was built" "pinned_sources in tools/debian-sources.sh"
check_case libopenmpt sha256 "$other_sha" 1 \
    "libopenmpt ${version[libopenmpt]}" "SHA-256 $other_sha, not the pinned ${sha[libopenmpt]}" "nothing was built"
check_case libsfml stanza "" 1 "no source package libsfml (pinned at ${version[libsfml]})"

[ "$failures" -eq 0 ] && echo "ok: the pinned index passes; moved on, other contents and a missing package each stop the fetch and say so"
exit "$failures"
