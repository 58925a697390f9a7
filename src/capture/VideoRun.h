#pragma once

// One --video capture: its files, its encoder and how it ends. ffmpeg writes
// the video under a name of its own, which becomes the name asked for only
// once the video is whole: a capture that fails or is interrupted leaves no
// partial video, and an earlier video of that name stays as it was.

#include "capture/CaptureOptions.h"
#include "capture/Progress.h"
#include "capture/VideoPipe.h"
#include "capture/VideoStream.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <string>

struct VideoRun {
    std::string file;      // the name asked for
    std::string partial;   // what ffmpeg writes: NAME.partial.EXT, the container still told by the extension
    std::string sound;     // the pictures' sound, made beforehand beside the video for ffmpeg to read
    VideoPipe* pipe = nullptr;
    VideoStream stream;
    bool whole = false;    // ffmpeg made the whole video
};

// Makes the video's sound for frames options.first to `last` and starts
// ffmpeg on `size` pictures; an empty string, or why not (the sound then
// removed).
std::string startVideoRun(VideoRun& video, const CaptureOptions& options, std::uint64_t last, sf::Vector2u size);

// Without `wanted` (the capture failed or was interrupted) ends ffmpeg at
// once; else lets it finish and gives the video its name if ffmpeg took
// every picture and ended cleanly. Removes the sound and any partial video.
// An empty string, or why the wanted video was not written.
std::string finishVideoRun(VideoRun& video, const CaptureOptions& options, std::uint64_t last, bool wanted,
                           Progress& progress);
