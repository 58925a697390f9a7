#pragma once

// --video's pictures on their way to ffmpeg, overlapped with the drawing: the
// capture reads each picture back into a free slot and hands it over; a
// worker thread converts it to the video's colours (VideoColour.h) and writes
// it into ffmpeg's pipe while the next picture is drawn. The slots bound what
// is held: the capture waits while all of them are full.

#include "capture/VideoPipe.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

constexpr std::size_t VideoSlots = 2;   // pictures read back and not yet converted, at most

struct VideoStream {
    VideoPipe* pipe = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::vector<std::uint8_t>> slots;   // RGBA pictures, bottom row first
    std::vector<std::uint8_t> converted;            // the worker's: one picture in 4:2:0
    std::mutex lock;                                // guards the four fields below
    std::condition_variable changed;
    std::uint64_t handedOver = 0;   // pictures handed over; picture n sits in slot n % VideoSlots
    std::uint64_t taken = 0;        // pictures converted, their slots free again
    std::uint64_t written = 0;      // pictures ffmpeg has taken
    bool closing = false;           // no more pictures come
    bool failed = false;            // ffmpeg stopped taking pictures
    std::thread worker;
};

// Starts the worker for `width` x `height` pictures into `pipe`.
void startVideoStream(VideoStream& stream, VideoPipe& pipe, unsigned width, unsigned height);

// The slot for the next picture (4 * width * height bytes), once one is free;
// null once ffmpeg has stopped taking pictures.
std::uint8_t* freeVideoSlot(VideoStream& stream);

// Hands over the picture just put into the slot from freeVideoSlot.
void handOverPicture(VideoStream& stream);

// Pictures ffmpeg has taken so far.
std::uint64_t picturesWritten(VideoStream& stream);

// Lets the worker write what it holds, then joins it; true when every picture
// handed over was written. Nothing to do for a stream never started.
bool finishVideoStream(VideoStream& stream);
