/*
 * Hands pictures from the capture thread to one worker through VideoSlots RGBA buffers, counted by
 * handedOver and taken under a single mutex and condition variable. The capture calls
 * freeVideoSlot, fills that slot, then calls handOverPicture. The worker converts picture n from
 * slot n % VideoSlots and frees the slot before writing to ffmpeg, so the next readback overlaps
 * the pipe write. A failed write stops the worker and makes freeVideoSlot return null.
 * finishVideoStream sets closing, lets the worker drain what was handed over, and joins it.
 */
#include "capture/VideoStream.h"

#include "capture/VideoColour.h"

namespace {

constexpr std::size_t BytesPerPixel = 4;

void writePictures(VideoStream& stream)
{
    for (;;) {
        std::unique_lock<std::mutex> held(stream.lock);
        stream.changed.wait(held, [&] { return stream.taken < stream.handedOver || stream.closing; });
        // When closing with pictures still handed over, the worker keeps converting them; it
        // returns only once none remain.
        if (stream.taken == stream.handedOver) {
            return;   // closing, and everything written
        }
        const std::vector<std::uint8_t>& slot = stream.slots[stream.taken % VideoSlots];
        // The slot can be converted unlocked: the capture cannot reuse it until taken moves past
        // it.
        held.unlock();
        rgbaToI420(slot.data(), stream.width, stream.height, RowOrder::BottomUp, stream.converted.data());
        held.lock();
        // The slot is freed before the write, but converted belongs to the worker alone, so the
        // capture may refill the slot during the write.
        stream.taken += 1;
        held.unlock();
        stream.changed.notify_all();
        const bool written = writeVideoFrame(*stream.pipe, stream.converted.data(), stream.converted.size());
        held.lock();
        stream.written += written ? 1 : 0;
        stream.failed = !written;
        held.unlock();
        stream.changed.notify_all();
        // Any pictures still handed over stay unwritten, so finishVideoStream reports false.
        if (!written) {
            return;
        }
    }
}

}

void startVideoStream(VideoStream& stream, VideoPipe& pipe, unsigned width, unsigned height)
{
    stream.pipe = &pipe;
    stream.width = width;
    stream.height = height;
    stream.slots.assign(VideoSlots, std::vector<std::uint8_t>(std::size_t(width) * height * BytesPerPixel));
    stream.converted.assign(i420Bytes(width, height), 0);
    stream.worker = std::thread(writePictures, std::ref(stream));
}

std::uint8_t* freeVideoSlot(VideoStream& stream)
{
    std::unique_lock<std::mutex> held(stream.lock);
    // taken never exceeds handedOver, so the unsigned difference is the count of full slots: with
    // handedOver 5 and taken 3, both slots are full and this waits.
    stream.changed.wait(held, [&] { return stream.handedOver - stream.taken < VideoSlots || stream.failed; });
    return stream.failed ? nullptr : stream.slots[stream.handedOver % VideoSlots].data();
}

void handOverPicture(VideoStream& stream)
{
    {
        const std::lock_guard<std::mutex> held(stream.lock);
        stream.handedOver += 1;
    }
    stream.changed.notify_all();
}

std::uint64_t picturesWritten(VideoStream& stream)
{
    const std::lock_guard<std::mutex> held(stream.lock);
    return stream.written;
}

bool finishVideoStream(VideoStream& stream)
{
    // Stream never started.
    if (!stream.worker.joinable()) {
        return true;
    }
    {
        const std::lock_guard<std::mutex> held(stream.lock);
        stream.closing = true;
    }
    stream.changed.notify_all();
    stream.worker.join();
    // After the join, these fields are read without the lock, since the worker is gone.
    return !stream.failed && stream.written == stream.handedOver;
}
