#pragma once

// --video: pictures piped into ffmpeg as raw planar Y'CbCr 4:2:0 (BT.709,
// limited range; see VideoColour.h), which it encodes with their sound as
// H.264 and AAC at 60 frames per second, the stream tagged with its colours.
// One implementation per platform: a forked process on POSIX systems,
// CreateProcess on Windows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct VideoPipe;

// The pipe's buffer, asked for where the system lets a program size it: a
// large one lets ffmpeg take a picture in a few reads, not in 16 of 64 KiB.
constexpr std::size_t VideoPipeBytes = std::size_t(1) << 20;

// True when ffmpeg can be found where the platform looks for programs.
bool videoEncoderAvailable();

// Starts ffmpeg reading `width` x `height` pictures from a pipe and the sound
// from `audioFile`, writing `videoFile`; null when it cannot be started.
// A file name is only ever one argument of ffmpeg's, given as a file: URL so
// that ffmpeg reads no protocol into it, and no shell sees it.
VideoPipe* startVideo(const std::string& videoFile, const std::string& audioFile, unsigned width, unsigned height);

bool writeVideoFrame(VideoPipe& video, const std::uint8_t* pixels, std::size_t size);

// How ffmpeg ended, as the system reports it.
struct EncoderEnd {
    bool reported = true;   // false when the system could not say (the wait for it failed)
    bool exited = true;     // it ended by itself, with exit status `code`; else signal `code` ended it
    int code = 0;
};

bool endedCleanly(const EncoderEnd& end);

// How ffmpeg ended, in words that follow "ffmpeg ": "ended with status 1".
std::string describeEnd(const EncoderEnd& end);

// Ends ffmpeg at once, for a video that will not be whole and is thrown away;
// finishVideo still has to follow.
void abandonVideo(VideoPipe& video);

// Closes the pipe, waits for ffmpeg and releases everything; a clean end when
// none ran (null).
EncoderEnd finishVideo(VideoPipe* video);

// ffmpeg's arguments, its own name first.
std::vector<std::string> encoderArguments(const std::string& videoFile, const std::string& audioFile,
                                          unsigned width, unsigned height);
