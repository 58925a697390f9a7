/*
 * Turns the capture tool's command line into CaptureOptions, or into the first error message
 * found, and holds the usage text. Each argument is read in turn; options that take a value
 * consume the next argument only when it parses. Once every argument has been read, the
 * combinations are checked, and only the first clash found is reported. --help, or an error in the
 * arguments, skips those checks.
 */
#include "capture/CaptureOptions.h"

#include <cerrno>
#include <cstdlib>

const char CaptureUsage[] =
    "Usage: demo-capture --out DIR [--first N] [--last M] [--every K] [--logical | --size WxH]\n"
    "       demo-capture --video FILE.mp4 [--size WxH] [--out DIR] [--first N] [--last M]\n"
    "       demo-capture --sheet FILE.png [--first N] [--last M] [--every K]\n"
    "       demo-capture --bench [--reference] [--size WxH] [--first N] [--last M] [--every K]\n"
    "\n"
    "Renders the demo off-screen, frame by frame, with the music rendered offline as\n"
    "its clock: frame n (from 1) shows the music position after (n - 1) / 60 s, so\n"
    "every run gives the same pictures. Frames before N are still simulated.\n"
    "\n"
    "  --out DIR        write DIR/frame-NNNNNN.png for the chosen frames and DIR/audio.wav\n"
    "                   (16-bit stereo, 44100 Hz) covering frames N to M\n"
    "  --first N        first frame written (default 1)\n"
    "  --last M         last frame written (default: the frame that closes the demo)\n"
    "  --every K        write every K-th frame from N (default 1)\n"
    "  --logical        write the 800 x 600 view itself, one pixel per unit, instead of\n"
    "                   the window picture\n"
    "  --size WxH       the window picture's size in pixels (default 1920x1080), as a\n"
    "                   fullscreen window of that size shows the demo: the view in the\n"
    "                   middle three quarters at full height; both sides even\n"
    "  --video FILE     stream frames N to M and their sound to ffmpeg: H.264 in BT.709\n"
    "                   colours (tagged), 60 frames per second, and AAC at 48 kHz\n"
    "                   (the whole demo by default)\n"
    "  --sheet FILE     a 4 x 4 contact sheet of frames spread evenly over the chosen\n"
    "                   ones, each labelled with its time\n"
    "  --bench          time the chosen frames without writing anything; prints the\n"
    "                   milliseconds per frame for each part of the demo\n"
    "  --reference      with --bench: time the plain one-shape-at-a-time drawing too\n"
    "  --help           show this text\n"
    "\n"
    "Exit status: 0 when done, 1 when no display can be opened, 2 on any other error.\n"
    "The video gets its name only once it is whole. Interrupted (Ctrl+C, SIGTERM,\n"
    "SIGHUP), it stops ffmpeg, removes its temporary sound and the unfinished video\n"
    "and ends by that signal; a second interruption ends it at once.\n";

namespace {

// The leading-digit test turns away a missing value, whitespace and signs; strtoull would accept
// "-1" and wrap it. errno catches overflow, *end rejects "12abc", and 0 is refused. `value` is
// written only on success.
bool parseCount(const char* text, std::uint64_t& value)
{
    if (text == nullptr || *text < '0' || *text > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed == 0) {
        return false;
    }
    value = parsed;
    return true;
}

// Both limits are inclusive and the side must be even: "1921" is rejected.
bool parseSide(const std::string& text, unsigned& side)
{
    std::uint64_t value = 0;
    if (!parseCount(text.c_str(), value) || value < SmallestSide || value > LargestSide || value % 2 != 0) {
        return false;
    }
    side = static_cast<unsigned>(value);
    return true;
}

// WIDTHxHEIGHT, as in 3840x2160.
bool parseSize(const char* text, unsigned& width, unsigned& height)
{
    // A missing value becomes "", which has no 'x' and so fails. Only a lower-case 'x' divides, at
    // its first occurrence: in "3840x2160x1" the height "2160x1" fails parseCount.
    const std::string size = text != nullptr ? text : "";
    const std::size_t cross = size.find('x');
    return cross != std::string::npos && parseSide(size.substr(0, cross), width) &&
           parseSide(size.substr(cross + 1), height);
}

}

// When an option is repeated, the later one wins. A path is taken as given, so in "--out --first"
// the path is "--first".
ParsedOptions parseCaptureOptions(int argc, const char* const* argv)
{
    ParsedOptions parsed;
    CaptureOptions& o = parsed.options;
    bool lastGiven = false;
    bool sizeGiven = false;
    for (int i = 1; i < argc && parsed.error.empty(); ++i) {
        const std::string arg = argv[i];
        // Null for the last argument; every value parser treats null as missing.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--logical") {
            o.logical = true;
        } else if (arg == "--bench") {
            o.bench = true;
        } else if (arg == "--reference") {
            o.reference = true;
        } else if (arg == "--out" || arg == "--video" || arg == "--sheet") {
            // An empty path is refused as well as a missing one.
            if (value == nullptr || *value == '\0') {
                parsed.error = arg + " needs a path";
            } else {
                (arg == "--out" ? o.outDir : arg == "--video" ? o.videoFile : o.sheetFile) = value;
                ++i;
            }
        } else if (arg == "--size") {
            // When the height fails, the width may already be stored, but the error ends the parse
            // anyway.
            if (!parseSize(value, o.width, o.height)) {
                parsed.error = "--size needs WIDTHxHEIGHT, both even, from " + std::to_string(SmallestSide) + " to " +
                               std::to_string(LargestSide);
            } else {
                sizeGiven = true;
                ++i;
            }
        } else if (arg == "--first" || arg == "--last" || arg == "--every") {
            std::uint64_t& target = arg == "--first" ? o.first : arg == "--last" ? o.last : o.every;
            if (!parseCount(value, target)) {
                parsed.error = arg + " needs a whole number of at least 1";
            } else {
                // Remembered because last defaults to 0, which is below every first; without this
                // flag the order check below would always fail.
                lastGiven = lastGiven || arg == "--last";
                ++i;
            }
        } else {
            parsed.error = "unknown option '" + arg + "'";
        }
    }
    // Help skips the combination checks, so "--help" alone is not "nothing to do".
    if (!parsed.error.empty() || o.help) {
        return parsed;
    }
    // The checks run in this order, and only the first that fails is reported.
    if (o.outDir.empty() && o.videoFile.empty() && o.sheetFile.empty() && !o.bench) {
        parsed.error = "nothing to do: give --out, --video, --sheet or --bench";
    } else if (o.bench && (!o.outDir.empty() || !o.videoFile.empty() || !o.sheetFile.empty())) {
        parsed.error = "--bench writes nothing; leave out --out, --video and --sheet";
    } else if (o.reference && !o.bench) {
        parsed.error = "--reference goes with --bench";
    } else if (lastGiven && o.last < o.first) {
        parsed.error = "--last must not come before --first";
    } else if (!o.videoFile.empty() && o.every != 1) {
        parsed.error = "--video takes every frame; leave out --every";
    } else if (sizeGiven && o.logical) {
        parsed.error = "--logical writes the 800 x 600 view itself; leave out --size";
    }
    return parsed;
}

// Both ends are included, as in "1 to 600".
std::string frameRange(std::uint64_t from, std::uint64_t to)
{
    return std::to_string(from) + " to " + std::to_string(to);
}
