#pragma once

// The command line of the capture tool.

#include "app/Startup.h"

#include <cstdint>
#include <string>

constexpr int CaptureOk = 0;
constexpr int CaptureNoDisplay = 1;
constexpr int CaptureFailed = 2;

// --size: the sides of the window picture, in pixels. Even, for the video's
// half-size chroma; no larger than a render texture is sure to be.
constexpr unsigned SmallestSide = 16;
constexpr unsigned LargestSide = 8192;

struct CaptureOptions {
    std::string outDir;          // --out: PNG frames and audio.wav
    std::string videoFile;       // --video: H.264 and AAC through ffmpeg
    std::string sheetFile;       // --sheet: 4 x 4 contact sheet
    std::uint64_t first = 1;     // --first: first frame written, counting from 1
    std::uint64_t last = 0;      // --last: last frame written; 0 is the close-cue frame
    std::uint64_t every = 1;     // --every: write every K-th frame from the first
    bool logical = false;        // --logical: the 800 x 600 view itself
    unsigned width = WindowWidth;     // --size: the window picture's size
    unsigned height = WindowHeight;
    bool bench = false;          // --bench: time the frames, write nothing
    bool reference = false;      // --reference: with --bench, also time the one-by-one drawing
    bool help = false;
};

struct ParsedOptions {
    CaptureOptions options;
    std::string error;           // empty when the command line is valid
};

ParsedOptions parseCaptureOptions(int argc, const char* const* argv);

// Frames `from` to `to` as the messages name them: "1 to 20".
std::string frameRange(std::uint64_t from, std::uint64_t to);

extern const char CaptureUsage[];
