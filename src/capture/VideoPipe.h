#pragma once

// --video: raw RGBA pictures piped into ffmpeg, which encodes them with their
// sound as H.264 and AAC at 60 frames per second.

#include <cstddef>
#include <cstdint>
#include <string>

struct VideoPipe {
    long process = -1;   // ffmpeg's process id, -1 when none runs
    int input = -1;      // the pipe's writing end
};

// True when ffmpeg can be found on the PATH.
bool videoEncoderAvailable();

// Starts ffmpeg reading `width` x `height` RGBA pictures from a pipe and the
// sound from `audioFile`, writing `videoFile`. The arguments go to ffmpeg
// directly, never through a shell, so a file name is only ever a file name.
bool startVideo(VideoPipe& video, const std::string& videoFile, const std::string& audioFile, unsigned width,
                unsigned height);

bool writeVideoFrame(VideoPipe& video, const std::uint8_t* pixels, std::size_t size);

// Closes the pipe and waits for ffmpeg; true when it finished cleanly or never
// ran.
bool finishVideo(VideoPipe& video);
