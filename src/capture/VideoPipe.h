#pragma once

// --video: raw RGBA pictures piped into ffmpeg, which encodes them with their
// sound as H.264 and AAC at 60 frames per second. One implementation per
// platform: a forked process on POSIX systems, CreateProcess on Windows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct VideoPipe;

// True when ffmpeg can be found where the platform looks for programs.
bool videoEncoderAvailable();

// Starts ffmpeg reading `width` x `height` RGBA pictures from a pipe and the
// sound from `audioFile`, writing `videoFile`; null when it cannot be started.
// A file name is only ever one argument of ffmpeg's, given as a file: URL so
// that ffmpeg reads no protocol into it, and no shell sees it.
VideoPipe* startVideo(const std::string& videoFile, const std::string& audioFile, unsigned width, unsigned height);

bool writeVideoFrame(VideoPipe& video, const std::uint8_t* pixels, std::size_t size);

// Closes the pipe, waits for ffmpeg and releases everything; true when it
// finished cleanly, or when none ran (null).
bool finishVideo(VideoPipe* video);

// ffmpeg's arguments, its own name first.
std::vector<std::string> encoderArguments(const std::string& videoFile, const std::string& audioFile,
                                          unsigned width, unsigned height);
