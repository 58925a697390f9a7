#!/usr/bin/env bash
# Makes the release: dist/release/talix-VERSION/ and dist/release/talix-VERSION.zip,
# VERSION from `git describe --tags --always`.
#
#   tools/make-release.sh              the programs, texts and screenshot
#   tools/make-release.sh --video      and talix-1080p60.mp4 (many minutes)
#   tools/make-release.sh --video-4k   and talix-2160p60.mp4 too (with
#                                      demo-capture's --size)
#
# The folder holds talix.exe (64-bit Windows, tools/build-windows.sh's static
# build), talix-linux-x86_64 and talix-linux-arm64 (64-bit x86 and ARM Linux,
# tools/build-linux-static.sh), talix.nfo,
# file_id.diz, screenshot.png (frame 1500 from demo-capture), LICENSES.txt,
# the videos when asked for, and SHA256SUMS. Everything comes from the working
# tree as it stands; the dependencies are built once and reused. Two runs from
# the same commit give the same bytes: file times and the Windows program's
# PE time stamp are the commit's, and the tree's path is mapped out of what
# the compiler writes.
# The release is made aside (dist/release/talix-VERSION.partial.*) and checked
# (tools/check-release.sh: the programs' imports and needed libraries, the
# texts' widths and characters, the checksums) before it replaces the last
# one; a run that fails leaves the last release as it was.
set -euo pipefail
export LC_ALL=C

readonly script_name=make-release.sh
die() { echo "$script_name: $*" >&2; exit 1; }

# --- The tune -------------------------------------------------------------------
# As docs/music.md tells it; the music is reworked apart from the
# code, so these lines are the ones to update when it changes. A section is
# "m:ss what happens", one line of the nfo (at most 72 characters).
readonly tune_style="a synth-pop tune in D minor at 121 BPM with a call-and-answer hook held back for the first chorus, one real breakdown, a groove that lifts into a break and a last chorus a whole tone up in two halves that builds to its end, ending on a cadence and one last hit"
# For file_id.diz: at most 25 characters.
readonly tune_short="synth-pop tune in D minor"
readonly tune_length="1:47"
readonly tune_sections=(
    "0:00  intro: a pad swells in, the hook's head on a bell; hats, stabs"
    "0:08  the drop, with the main scene: kick and bass arrive, stabs"
    "0:12  verse, with the scroller: the pulse lead low over stabs and pad"
    "0:24  breakdown: no drums, a pad wide on both sides, an airy lead sings"
    "0:32  chorus: the whole hook at last, call and answer, over a wide pad"
    "0:48  bridge: the groove held back, an airy lead calls, a snare roll"
    "0:56  the way back, a break with a funky bass riff, a rising line"
    "1:07  last chorus in E minor: a bright lead, claps, a bell arpeggio"
    "1:23  a new groove, a trance-gated pad; the hook pays off, the peak"
    "1:39  the last chord, a closing phrase, a cadence; a last hit at 1:43"
)
# The demo's own length (its close cue) and the screenshot's frame (60 a
# second: the main scene with the scroller).
readonly demo_seconds=107
readonly screenshot_frame=1500

video=false
video_4k=false
for argument in "$@"; do
    case "$argument" in
        --video) video=true ;;
        --video-4k) video=true video_4k=true ;;
        -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown argument '$argument' (try --help)" ;;
    esac
done

started=$SECONDS
cd "$(dirname "$0")/.."
readonly project=$PWD
git rev-parse --git-dir >/dev/null 2>&1 || die "$project is not a git checkout: the version and the files' time come from git"
version=$(git describe --tags --always)
[[ "$version" =~ ^[A-Za-z0-9._+-]+$ ]] || die "git describe gave '$version', which is not a plain file name"
readonly version
# The commit's time stands for every file's time: the same commit, the same bytes.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
release_date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "$script_name: warning: the tree has changes not committed; the release is named $version but is not that commit" >&2
fi

readonly name=talix-$version
readonly release_dir=$project/dist/release
readonly folder=$release_dir/$name
readonly archive=$release_dir/$name.zip
readonly linux_build=$project/build-linux-static/demo
readonly linux_arm64_build=$project/build-linux-static/arm64/demo
readonly windows_build=$project/build-windows/talix
readonly windows_deps=$project/build-windows/deps
readonly triplet=x86_64-w64-mingw32
jobs=$(nproc)
readonly jobs

mapfile -t packages <tools/release-packages.txt
$video && packages+=(ffmpeg)
tools/install-deps.sh "${packages[@]}" || die "could not install the packages in tools/release-packages.txt"

# --- The programs -------------------------------------------------------------------
tools/build-linux-static.sh
tools/build-linux-static.sh --arch arm64
readonly capture=$linux_build/demo-capture
if $video_4k && ! grep -q -- '--size' <<<"$("$capture" --help)"; then
    die "--video-4k needs demo-capture's --size option, which this tree's demo-capture does not have yet (see demo-capture --help); --video makes the 1080p video"
fi

tools/build-windows.sh --deps-only
# Its own build folder beside build-windows.sh's: the release's talix.exe is
# linked without a time stamp (the PE header otherwise carries the link time),
# and the tree's path is mapped away from what the compiler writes (the flag
# quoted for the shell that runs make's commands: the path may have a blank).
echo "Building talix.exe"
cmake -S "$project" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$project/cmake/mingw-w64-x86_64.cmake" \
    -DWINDOWS_DEPS_PREFIX="$windows_deps" -DCMAKE_BUILD_TYPE=Release -DDEMO_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$(printf '%q' "-ffile-prefix-map=$project=.")" \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-Wl,--no-insert-timestamp >"$windows_build.log" 2>&1 ||
    { tail -n 20 "$windows_build.log" >&2; die "configuring talix.exe failed (whole log: $windows_build.log)"; }
cmake --build "$windows_build" -j"$jobs" --target demo >>"$windows_build.log" 2>&1 ||
    { tail -n 20 "$windows_build.log" >&2; die "building talix.exe failed (whole log: $windows_build.log)"; }

# The new release is made aside, in a folder of its own beside the last one,
# and takes the last one's place only once it is whole and checked: a run that
# fails or is stopped leaves the last release as it was, and nothing of its own.
mkdir -p "$release_dir"
aside=$(mktemp -d "$release_dir/$name.partial.XXXXXX")
readonly aside
readonly stage=$aside/$name
mkdir "$stage"
work=$(mktemp -d)
# The last release, if it was already moved aside for the new one, goes back.
clean_up() {
    if [ -d "$aside/last" ] && [ ! -e "$folder" ]; then
        mv "$aside/last" "$folder"
    fi
    rm -rf "$work" "$aside"
}
trap clean_up EXIT
trap 'exit 1' INT TERM HUP

# MinGW's strip writes a PE time stamp again: SOURCE_DATE_EPOCH, the commit's.
"$triplet-strip" -o "$stage/talix.exe" "$windows_build/demo.exe"
strip -o "$stage/talix-linux-x86_64" "$linux_build/demo"
aarch64-linux-gnu-strip -o "$stage/talix-linux-arm64" "$linux_arm64_build/demo"

# --- Pictures and videos ---------------------------------------------------------
# demo-capture renders on a private Xvfb, so on Mesa's software OpenGL
# whatever the machine has: the same frame every time.
echo "Capturing frame $screenshot_frame"
tools/with-xvfb.sh "$capture" --out "$work/shot" --first "$screenshot_frame" --last "$screenshot_frame" >"$work/capture.log" 2>&1 ||
    { cat "$work/capture.log" >&2; die "demo-capture could not render the screenshot"; }
cp "$work/shot/$(printf 'frame-%06d.png' "$screenshot_frame")" "$stage/screenshot.png"

if $video; then
    echo "Capturing the whole demo to talix-1080p60.mp4 (many minutes)"
    tools/with-xvfb.sh "$capture" --video "$stage/talix-1080p60.mp4" || die "demo-capture could not make the 1080p video"
fi
if $video_4k; then
    echo "Capturing the whole demo to talix-2160p60.mp4 (many minutes more)"
    tools/with-xvfb.sh "$capture" --video "$stage/talix-2160p60.mp4" --size 3840x2160 ||
        die "demo-capture could not make the 2160p video"
fi

# --- Texts -------------------------------------------------------------------------
# Upstream version of a dependency from a build's stamp ("libsfml 2.5.1+dfsg-2 ...").
upstream_of() {
    awk '{ print $2; exit }' "$project/build-linux-static/stamps/$1" | sed 's/^[0-9]*://; s/[-+~].*$//'
}
sfml_version=$(upstream_of sfml)
freetype_version=$(upstream_of freetype)
openmpt_version=$(upstream_of openmpt)
readonly sources=$project/build-linux-static/src
freetype_years=$(sed -n 's/^Copyright (C) \([0-9-]*\) by.*/\1/p' "$sources/freetype/README" | head -n 1)
# The newest C library either Linux program asks for, and the libraries each names.
min_glibc=$(for arch in x86_64 arm64; do tools/check-linux-program.sh --min-glibc "$stage/talix-linux-$arch"; done | sort -V | tail -n 1)
linux_needs() { readelf --dynamic --wide "$stage/talix-linux-$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' '; }
windows_imports=$("$triplet-objdump" -p "$stage/talix.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -uf | tr '\n' ' ')
# The Linux program is built in tools/build-linux-static.sh's own Debian root,
# whatever this machine runs.
build_release=$( (. "$project/build-linux-static/root/etc/os-release" && echo "$PRETTY_NAME") )

# A paragraph of TEXT folded to 78 columns, each line indented by INDENT spaces.
para() {
    local indent=$1
    shift
    printf '%s\n' "$*" | fold -s -w $((78 - indent)) | sed "s/ *\$//; s/^/$(printf '%*s' "$indent" '')/"
}

# A list item "    - TEXT", its further lines under the text.
item() {
    para 6 "$*" | sed '1s/^      /    - /'
}

# "  NAME ..... WHAT", the dots reaching column COLUMN.
leader() {
    local dots
    dots=$(printf '%*s' $(($1 - ${#2} - 4)) '' | tr ' ' .)
    printf '  %s %s %s\n' "$2" "$dots" "$3"
}

# A section's title between two rules.
heading() {
    printf '\n%s\n %s\n%s\n\n' "$(printf '%.0s=' {1..78})" "$1" "$(printf '%.0s=' {1..78})"
}

sha_of() { sha256sum "$stage/$1" | awk '{ print $1 }'; }

# A video's streams as ffprobe reads them, two lines of the nfo.
video_facts() {
    ffprobe -v error -show_entries stream=codec_type,codec_name,profile,width,height,avg_frame_rate,pix_fmt,color_space,color_range,sample_rate,channels,bit_rate \
        -of default "$stage/$1" | awk -F= '
        $0 == "[STREAM]" { delete field; next }
        $0 == "[/STREAM]" { for (key in field) value[field["codec_type"], key] = field[key]; next }
        { field[$1] = $2 }
        END {
            split(value["video", "avg_frame_rate"], rate, "/")
            if (value["video", "codec_name"] == "h264") value["video", "codec_name"] = "H.264"
            printf "    video: %s %s, %s x %s, %g fps, %s %s, %s range, %d kb/s\n", toupper(value["video", "codec_name"]),
                value["video", "profile"], value["video", "width"], value["video", "height"], rate[1] / rate[2],
                value["video", "pix_fmt"], toupper(value["video", "color_space"]), value["video", "color_range"],
                value["video", "bit_rate"] / 1000
            printf "    sound: %s %s, %g kHz, %d channels, %d kb/s\n", toupper(value["audio", "codec_name"]),
                value["audio", "profile"], value["audio", "sample_rate"] / 1000, value["audio", "channels"],
                value["audio", "bit_rate"] / 1000
        }'
}

write_nfo() {
    cat <<'EOF'

        ########    ###    ##       ####  ##     ##
           ##      ## ##   ##        ##    ##   ##
           ##     ##   ##  ##        ##     ## ##
           ##    ##     ## ##        ##      ###
           ##    ######### ##        ##     ## ##
           ##    ##     ## ##        ##    ##   ##
           ##    ##     ## ######## ####  ##     ##

EOF
    echo "                        a demo by Brumvel, 2018"
    heading "THE RELEASE"
    cat <<EOF
  Title ........ Talix
  Group ........ Brumvel
  Year ......... 2018
  Type ......... demo with its own music, fullscreen 1920 x 1080, $demo_seconds s
  Version ...... $version, made from the sources of $release_date

  talix.exe ............ the demo for 64-bit Windows
  talix-linux-x86_64 ... the demo for 64-bit Linux on x86 (x86_64)
  talix-linux-arm64 .... the demo for 64-bit Linux on ARM (aarch64)
  talix.nfo ............ this text
  file_id.diz .......... the short description for archives
  screenshot.png ....... the main scene with the scroller, 1920 x 1080
EOF
    [ -f "$stage/talix-1080p60.mp4" ] && echo "  talix-1080p60.mp4 .... the whole demo as a video, 1920 x 1080, 60 fps"
    [ -f "$stage/talix-2160p60.mp4" ] && echo "  talix-2160p60.mp4 .... the whole demo as a video, 3840 x 2160, 60 fps"
    cat <<EOF
  LICENSES.txt ......... the licences of the font and the libraries inside
  SHA256SUMS ........... every file's SHA-256 (sha256sum -c SHA256SUMS)
EOF
    heading "WHAT IT NEEDS"
    cat <<EOF
  Every program
    - a 64-bit x86 (x86-64) processor, or for talix-linux-arm64 a 64-bit
      ARM one (AArch64: a Raspberry Pi 4 or 5 with a 64-bit system, an ARM
      laptop)
    - a screen that shows 1920 x 1080: the demo switches to it, fullscreen
    - OpenGL 2.1 with GLSL shaders: the logo's wave is a vertex shader (a
      driver without shaders gets the logo unbent)
    - sound is optional: without a sound device the demo runs silently,
      timed by a clock, and still ends by itself
    - nothing to install: each program is one file with everything linked in

  talix.exe
    - 64-bit Windows 7 or later (tried under Wine 8); sound through the
      Windows audio engine (WASAPI), or the waveform audio (waveOut) where
      that does not start
EOF
    item "it uses only DLLs every Windows has: $windows_imports"
    cat <<EOF

  talix-linux-x86_64 and talix-linux-arm64
    - a Linux desktop with X11 (or XWayland) and the C library glibc
      $min_glibc or newer; built on $build_release
    - sound through OpenAL: the OpenAL library (libopenal1 or openal-soft)
      must be installed even when no sound device is
EOF
    item "talix-linux-x86_64 loads only libraries every desktop has: $(linux_needs x86_64)"
    item "talix-linux-arm64 the same for ARM: $(linux_needs arm64)"
    item "on a Raspberry Pi 4 or 5, Mesa's V3D driver gives the OpenGL 2.1 and GLSL 1.20 the demo needs; run it on the desktop of Raspberry Pi OS (64-bit)"
    heading "RUNNING IT"
    cat <<EOF
  Windows: double-click talix.exe (no console window opens).
  Linux:   run ./talix-linux-x86_64 (on ARM ./talix-linux-arm64) in your
           desktop session; if the file lost its execute bit on the way,
           chmod +x it.

  The demo opens fullscreen and plays for about $demo_seconds seconds, then closes
  by itself. Escape ends it at any moment, and so does closing the window;
  dragging with a mouse button moves the window. It reads no files, takes no
  options and writes nothing.
EOF
    heading "WHAT IT SHOWS"
    cat <<'EOF'
  A fixed sequence of effects that follow the music: a drifting starfield,
  two turning pyramid point clouds (drawn by the chaos game), the Brumvel
  logo bent by a vertex shader inside sliding letterbox bars, a rainbow sine
  scroller with greetings, a title card, and a fade to black with a
  signature.
EOF
    heading "THE TUNE"
    para 2 "\"Talix\", $tune_style; $tune_length, an XM module in the program, played by libopenmpt."
    echo
    printf '  %s\n' "${tune_sections[@]}"
    heading "CREDITS"
    cat <<EOF
  Code, graphics and music ... Brumvel
  Drum, voice, lead samples .. the FluidR3 GM SoundFont, by Frank Wen
                               (MIT licence)
  Font ....................... ProFont for Windows, by Carl Osterwald,
                               Stephen C. Gilardi and Andrew Welch
                               (MIT licence)
  Libraries linked in ........ SFML $sfml_version (zlib licence),
                               FreeType $freetype_version (FreeType licence),
                               libopenmpt $openmpt_version (BSD licence),
                               on Windows the MinGW-w64 runtime
  Sound on Linux ............. OpenAL, the system's own

  Portions of this software are copyright (c) $freetype_years The FreeType
  Project (www.freetype.org). All rights reserved.
  The licence texts are in LICENSES.txt.
EOF
    heading "CHECKSUMS (SHA-256)"
    cat <<EOF
  talix.exe
    $(sha_of talix.exe)
  talix-linux-x86_64
    $(sha_of talix-linux-x86_64)
  talix-linux-arm64
    $(sha_of talix-linux-arm64)

  SHA256SUMS lists every file of the release.
EOF
    heading "THE VIDEO"
    if [ -f "$stage/talix-1080p60.mp4" ]; then
        para 2 "talix-1080p60.mp4 is the demo as demo-capture --video renders it: every frame drawn off-screen with the music, rendered offline, as its clock, and encoded by ffmpeg (x264). As ffprobe reads it:"
        echo
        video_facts talix-1080p60.mp4
        if [ -f "$stage/talix-2160p60.mp4" ]; then
            echo
            para 2 "talix-2160p60.mp4 is the same drawn at 3840 x 2160 (demo-capture --video --size 3840x2160), for video sites, which give 2160p a far higher bitrate:"
            echo
            video_facts talix-2160p60.mp4
        fi
    else
        para 2 "This release has no video. In the demo's source tree, this makes the release again with talix-1080p60.mp4:"
        echo
        echo "    tools/make-release.sh --video"
        echo
        para 2 "and this makes the video alone:"
        echo
        echo "    build/demo-capture --video talix-1080p60.mp4"
        echo
        para 2 "demo-capture draws every frame off-screen at 1920 x 1080 with the music, rendered offline, as its clock (60 frames a second) and has ffmpeg encode them as H.264 with AAC sound; with --size 3840x2160 (tools/make-release.sh --video-4k) it draws them at 2160p."
    fi
    echo
}

write_diz() {
    local line
    for line in \
        "TALIX - a demo by Brumvel, 2018" \
        "" \
        "For 64-bit Windows and Linux (x86, ARM)," \
        "one file each. Fullscreen 1920 x 1080," \
        "OpenGL 2.1, $demo_seconds s with its own" \
        "$tune_short." \
        "Stars, pyramid point clouds, a wavy logo," \
        "a rainbow sine scroller." \
        "" \
        "Version $version"; do
        printf '%s\n' "$line"
    done
}

# One licence: a title, then the text with Windows line ends made plain.
licence() {
    printf '%s\n%s\n\n' "$(printf '%.0s=' {1..78})" "$1"
    tr -d '\r' <"$2"
    printf '\n'
}

# A paragraph of Debian's machine-readable copyright file: the one that
# starts with the line FIRST, as written there.
copyright_paragraph() {
    awk -v first="$1" '
        $0 == first && (NR == 1 || previous == "") { inside = 1 }
        inside && $0 == "" { exit }
        inside { print }
        { previous = $0 }' "$2"
}

write_licences() {
    cat <<EOF
Talix contains the works of others listed here, under their licences: its
programs talix.exe (64-bit Windows), talix-linux-x86_64 and
talix-linux-arm64 (64-bit Linux on x86 and on ARM). The GCC runtime
(libstdc++, libgcc) is linked in too, under the GCC Runtime Library
Exception, which asks for no notice.

EOF
    leader 50 "ProFont for Windows (the font of all texts)" "every program"
    leader 50 "SFML $sfml_version" "every program"
    leader 50 "FreeType $freetype_version" "every program"
    leader 50 "libopenmpt $openmpt_version" "every program"
    leader 50 "winpthreads of the MinGW-w64 runtime" "talix.exe"
    leader 50 "FluidR3 GM SoundFont (drums, voice, airy lead)" "every program"
    echo
    licence "ProFont for Windows" "$project/assets/ProFontWindows.LICENSE"
    licence "FluidR3 GM SoundFont" "$project/tools/music/samples/LICENSE"
    licence "SFML $sfml_version" <(sed '/^## External libraries/,$d' "$sources/sfml/license.md")
    licence "FreeType $freetype_version: the FreeType Project Licence" "$sources/freetype/docs/FTL.TXT"
    licence "libopenmpt $openmpt_version" "$sources/openmpt/LICENSE"
    local copyright=/usr/share/doc/mingw-w64-common/copyright
    [ -r "$copyright" ] || die "$copyright (the MinGW-w64 runtime's licences) is missing"
    licence "winpthreads (MinGW-w64), from Debian's copyright file of mingw-w64" <(
        copyright_paragraph 'Files: mingw-w64-libraries/winpthreads/*' "$copyright"
        echo
        copyright_paragraph 'License: expat' "$copyright"
        echo
        copyright_paragraph 'Files: mingw-w64-libraries/winpthreads/include/pthread.h' "$copyright")
}

write_nfo >"$stage/talix.nfo"
write_diz >"$stage/file_id.diz"
write_licences >"$stage/LICENSES.txt"

# Every file but itself, in byte order of the names.
(cd "$stage" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort | xargs -d '\n' sha256sum --) >"$stage/SHA256SUMS"

# Modes and times that do not depend on this machine's umask or clock.
chmod 0644 "$stage"/*
chmod 0755 "$stage/talix.exe" "$stage/talix-linux-x86_64" "$stage/talix-linux-arm64"
chmod 0755 "$stage"
touch -h -d "@$SOURCE_DATE_EPOCH" "$stage"/* "$stage"

# --- Checks, then the release takes the last one's place ------------------------
check_options=()
$video && check_options+=(--video)
$video_4k && check_options+=(--video-4k)
tools/check-release.sh "${check_options[@]}" "$stage" || die "the release fails its checks (above); the last release is left as it was"

# Entries in byte order of their names, with the commit's time in UTC, no
# owner or extended time fields: the same archive from the same files.
entries=()
while read -r file; do entries+=("$name/$file"); done < <(find "$stage" -mindepth 1 -printf '%f\n' | sort)
(cd "$aside" && TZ=UTC ZIPOPT='' zip -q -X -D -n .png:.mp4 "$aside/$name.zip" "${entries[@]}") || die "zip failed"
unzip -tq "$aside/$name.zip" >/dev/null || die "the zip does not test whole"

# Renames within one folder: the last release is whole until the new one is.
if [ -e "$folder" ]; then
    mv "$folder" "$aside/last"
fi
mv "$stage" "$folder"
mv -f "$aside/$name.zip" "$archive"

echo
echo "Release $version made in $((SECONDS - started)) s:"
echo "  $folder/"
find "$folder" -type f -printf '%f %s\n' | sort | awk '{ printf "    %-20s %10d bytes\n", $1, $2 }'
echo "  $archive ($(stat -c %s "$archive") bytes)"
