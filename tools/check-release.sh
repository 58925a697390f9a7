#!/usr/bin/env bash
# Checks a release folder as tools/make-release.sh makes it: run by that
# script before the folder takes its name, and by the release test after.
#
#   tools/check-release.sh [--video] [--video-4k] FOLDER
#
# - The folder holds the release's files and nothing else (the 1080p video
#   with --video, the 2160p one too with --video-4k).
# - talix.exe imports only DLLs every Windows has (tests/windows/imports.sh);
#   talix-linux-x86_64 and talix-linux-arm64 are programs of their
#   architecture and load only libraries every desktop has
#   (tools/check-linux-program.sh).
# - talix.nfo is printable ASCII within 80 columns and gives the programs'
#   SHA-256s; file_id.diz is printable ASCII, at most 10 lines of 45
#   characters.
# - screenshot.png is 1920 x 1080.
# - SHA256SUMS names every other file and holds.
# Every failed check prints a FAIL line. Exit status: 0 when all holds, 1
# otherwise, 2 on wrong use.
set -uo pipefail
export LC_ALL=C

usage() { echo "usage: check-release.sh [--video] [--video-4k] FOLDER" >&2; exit 2; }
readonly linux_archs=(x86_64 arm64)
expected=(LICENSES.txt SHA256SUMS file_id.diz screenshot.png "${linux_archs[@]/#/talix-linux-}" talix.exe talix.nfo)
while [ $# -gt 1 ]; do
    case "$1" in
        --video) expected+=(talix-1080p60.mp4) ;;
        --video-4k) expected+=(talix-1080p60.mp4 talix-2160p60.mp4) ;;
        *) usage ;;
    esac
    shift
done
[ $# -eq 1 ] && [ -d "$1" ] || usage
folder=$1
tools=$(cd "$(dirname "$0")" && pwd)
readonly nfo_columns=80 diz_lines=10 diz_columns=45 screenshot_size="1920 x 1080"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wanted=$(printf '%s\n' "${expected[@]}" | sort -u | tr '\n' ' ')
present=$(find "$folder" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ')
[ "$present" = "$wanted" ] || fail "the folder holds '$present', expected '$wanted'"

bash "$tools/../tests/windows/imports.sh" "$folder/talix.exe" || fail "talix.exe imports DLLs Windows does not ship"
for arch in "${linux_archs[@]}"; do
    bash "$tools/check-linux-program.sh" --arch "$arch" "$folder/talix-linux-$arch" ||
        fail "talix-linux-$arch is not a program for $arch or needs libraries a desktop may not have"
done

# Plain ASCII: printable characters and line ends only.
plain_ascii() { ! grep -q '[^ -~]' "$1"; }
# Lines of FILE longer than COLUMNS, as "line: length" words.
wide_lines() { awk -v most="$2" 'length > most { printf "%d: %d; ", NR, length }' "$1"; }

plain_ascii "$folder/talix.nfo" ||
    fail "talix.nfo has characters other than printable ASCII: $(grep -n '[^ -~]' "$folder/talix.nfo" | head -n 1)"
wide=$(wide_lines "$folder/talix.nfo" "$nfo_columns")
[ -z "$wide" ] || fail "talix.nfo is wider than $nfo_columns columns on lines $wide"
for program in talix.exe "${linux_archs[@]/#/talix-linux-}"; do
    sum=$(sha256sum "$folder/$program" | awk '{ print $1 }')
    grep -qx "    $sum" "$folder/talix.nfo" || fail "talix.nfo does not give $program's SHA-256"
done
plain_ascii "$folder/file_id.diz" || fail "file_id.diz has characters other than printable ASCII"
[ "$(wc -l <"$folder/file_id.diz")" -le "$diz_lines" ] || fail "file_id.diz has more than $diz_lines lines"
wide=$(wide_lines "$folder/file_id.diz" "$diz_columns")
[ -z "$wide" ] || fail "file_id.diz has lines longer than $diz_columns characters: $wide"

# PNG: the width and height are the IHDR chunk's first two 32-bit numbers.
size=$(od -An -tu1 -j16 -N8 "$folder/screenshot.png" |
    awk '{ printf "%d x %d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
[ "$size" = "$screenshot_size" ] || fail "screenshot.png is $size, not $screenshot_size"

(cd "$folder" && sha256sum --quiet --strict -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
listed=$(awk '{ print $2 }' "$folder/SHA256SUMS" | tr '\n' ' ')
others=$(printf '%s\n' "${expected[@]}" | grep -vx SHA256SUMS | sort -u | tr '\n' ' ')
[ "$listed" = "$others" ] || fail "SHA256SUMS lists '$listed', not every other file"

[ "$failures" -eq 0 ] && echo "ok: $(basename "$folder"): every file, true checksums, texts within their sizes, system libraries only"
exit $((failures > 0))
