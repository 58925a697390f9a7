// The sound output on Windows: the waveform-audio (waveOut) API of winmm,
// which every Windows since NT and Wine provide without extra libraries.

#include "music/AudioOutput.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Four buffers of 2048 sample frames (46 ms each at 44100 Hz) keep about
// 186 ms queued: enough that a slow video frame on two busy cores does not
// let the device run dry, short enough that closing stops the sound at once.
constexpr std::size_t BufferCount = 4;
constexpr std::size_t BufferFrames = 2048;
constexpr WORD Channels = OutputChannels;
constexpr WORD BitsPerSample = 16;
constexpr WORD BytesPerFrame = Channels * BitsPerSample / 8;
// Rate used only to find out whether the default device opens at all.
constexpr DWORD ProbeRate = 44100;
// Longest the feeder sleeps without a sign from the device, in ms. Wakes
// normally come from finished buffers; this bounds how long a stalled device
// or a lost wake can keep the feeder from noticing a close.
constexpr DWORD FeederWakeMs = 20;
// After waveOutReset the device hands every buffer back; a driver that marks
// them done late is given this long, in 1 ms steps, before the buffers are
// treated as lost to it.
constexpr int ReturnWaitSteps = 500;
// Longest closeAudioOutput waits for the device to be released. A sound
// system that has stopped answering (a frozen sound server under Wine) can
// block the release calls indefinitely; the release then finishes, and frees
// everything, on its own thread whenever the system answers again.
constexpr std::chrono::milliseconds CloseWait{1000};
constexpr std::int64_t MillisecondsPerSecond = 1000;

}

// One open waveOut device and the buffers queued on it. Allocated once by
// openAudioOutput and never moved: the driver holds pointers to `headers`
// and `samples` while they are queued.
struct AudioOutput {
    HWAVEOUT device = nullptr;
    // Auto-reset event the driver sets whenever it finishes a buffer
    // (CALLBACK_EVENT). A callback function would run on the driver's thread,
    // where calling waveOutWrite deadlocks; the event lets the feeder thread do
    // all device calls itself, and since it checks every buffer's WHDR_DONE on
    // each wake, wakes that merge or arrive late lose nothing.
    HANDLE bufferDone = nullptr;
    ModuleFeed* feed = nullptr;
    std::int32_t rate = 0;                               // sample frames per second
    std::array<WAVEHDR, BufferCount> headers{};
    std::array<bool, BufferCount> queued{};              // written and not yet seen done
    std::vector<std::int16_t> samples;                   // BufferCount × BufferFrames frames, interleaved
    std::size_t nextBuffer = 0;                          // the device finishes buffers in queue order
    bool queueingOver = false;                           // song ended or device refused a buffer; feeder thread only
    std::atomic<bool> stopping{false};
    std::thread feeder;

    // The waveOut functions may be called from any thread; this only guards
    // the position state below, in case playedFrames is called from several.
    std::mutex positionLock;
    // The device's position counter is 32 bits wide and wraps; these extend it.
    UINT positionUnit = 0;                               // TIME_* of the last reading, 0 before the first
    DWORD lastRawPosition = 0;
    std::int64_t extendedPosition = 0;                   // in positionUnit
    std::uint64_t lastPlayedFrames = 0;                  // the answer when the device gives none
};

namespace {

WAVEFORMATEX pcmFormat(DWORD rate)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = Channels;
    format.nSamplesPerSec = rate;
    format.nAvgBytesPerSec = rate * BytesPerFrame;
    format.nBlockAlign = BytesPerFrame;
    format.wBitsPerSample = BitsPerSample;
    format.cbSize = 0;
    return format;
}

// The driver sets WHDR_DONE from its own thread; the read must not be cached.
bool isDone(const WAVEHDR& header)
{
    return (static_cast<const volatile DWORD&>(header.dwFlags) & WHDR_DONE) != 0;
}

std::int16_t* bufferSamples(AudioOutput& output, std::size_t index)
{
    return output.samples.data() + index * BufferFrames * Channels;
}

// Renders the next piece of the song into a free buffer and queues it.
// Returns false when nothing more is to be queued: the song has ended or the
// device refused the buffer (it was unplugged or failed), which ends
// playback the same way.
bool queueBuffer(AudioOutput& output, std::size_t index)
{
    const std::size_t frames = feedAudio(*output.feed, bufferSamples(output, index), BufferFrames);
    if (frames < BufferFrames) {
        output.queueingOver = true;
    }
    if (frames == 0) {
        return false;
    }
    WAVEHDR& header = output.headers[index];
    header.dwBufferLength = static_cast<DWORD>(frames * BytesPerFrame);
    if (waveOutWrite(output.device, &header, sizeof header) != MMSYSERR_NOERROR) {
        output.queueingOver = true;
        return false;
    }
    output.queued[index] = true;
    return !output.queueingOver;
}

// Refills, in queue order, every buffer the device has finished with.
void refill(AudioOutput& output)
{
    while (!output.queueingOver && !output.stopping.load()) {
        const std::size_t index = output.nextBuffer;
        if (output.queued[index] && !isDone(output.headers[index])) {
            return;
        }
        output.queued[index] = false;
        output.nextBuffer = (index + 1) % BufferCount;
        if (!queueBuffer(output, index)) {
            return;
        }
    }
}

void feedUntilClosed(AudioOutput& output)
{
    // The feeder shares two cores with the frame loop; a raised priority
    // keeps a long frame from starving the queue.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    while (!output.stopping.load() && !output.queueingOver) {
        refill(output);
        WaitForSingleObject(output.bufferDone, FeederWakeMs);
    }
}

// Sample frames that a position reading in `unit` stands for.
std::uint64_t framesFromPosition(std::int64_t position, UINT unit, std::int32_t rate)
{
    if (position <= 0) {
        return 0;
    }
    const auto value = static_cast<std::uint64_t>(position);
    switch (unit) {
    case TIME_SAMPLES:
        return value;
    case TIME_BYTES:
        return value / BytesPerFrame;
    case TIME_MS:
        return value * static_cast<std::uint64_t>(rate) / MillisecondsPerSecond;
    default:
        return 0;
    }
}

// Waits, bounded, for the driver to mark every queued buffer done; true when
// it has.
bool allBuffersReturned(const AudioOutput& output)
{
    for (int step = 0; step < ReturnWaitSteps; ++step) {
        bool returned = true;
        for (std::size_t index = 0; index < BufferCount; ++index) {
            returned = returned && (!output.queued[index] || isDone(output.headers[index]));
        }
        if (returned) {
            return true;
        }
        Sleep(1);
    }
    return false;
}

// Gives the buffers back to the system and closes the device. False when the
// driver kept a buffer: then neither the buffers nor the device may be freed.
bool releaseDevice(AudioOutput& output)
{
    waveOutReset(output.device);
    if (!allBuffersReturned(output)) {
        return false;
    }
    for (WAVEHDR& header : output.headers) {
        if (waveOutUnprepareHeader(output.device, &header, sizeof header) != MMSYSERR_NOERROR) {
            return false;
        }
    }
    return waveOutClose(output.device) == MMSYSERR_NOERROR;
}

// Tells closeAudioOutput that the releasing thread has finished; shared so
// that whichever of the two lets go last frees it.
struct CloseHandoff {
    std::mutex lock;
    std::condition_variable released;
    bool done = false;
};

void releaseAndFree(AudioOutput* output, std::shared_ptr<CloseHandoff> handoff)
{
    output->feeder.join();
    if (releaseDevice(*output)) {
        CloseHandle(output->bufferDone);
        delete output;
    }
    // Otherwise the driver still owns buffers inside the record; freeing it
    // would let the driver write into freed memory. Only a broken driver
    // does this, at most once, at the end of the program.
    std::lock_guard<std::mutex> guard(handoff->lock);
    handoff->done = true;
    handoff->released.notify_all();
}

}

bool audioDeviceAvailable()
{
    const WAVEFORMATEX format = pcmFormat(ProbeRate);
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        return false;
    }
    waveOutClose(device);
    return true;
}

AudioOutput* openAudioOutput(ModuleFeed& feed, std::int32_t rate)
{
    if (rate <= 0) {
        return nullptr;
    }
    auto* output = new AudioOutput;
    output->feed = &feed;
    output->rate = rate;
    output->samples.assign(BufferCount * BufferFrames * Channels, 0);
    output->bufferDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const WAVEFORMATEX format = pcmFormat(static_cast<DWORD>(rate));
    if (output->bufferDone == nullptr ||
        waveOutOpen(&output->device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(output->bufferDone), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        if (output->bufferDone != nullptr) {
            CloseHandle(output->bufferDone);
        }
        delete output;
        return nullptr;
    }
    for (std::size_t index = 0; index < BufferCount; ++index) {
        WAVEHDR& header = output->headers[index];
        header.lpData = reinterpret_cast<LPSTR>(bufferSamples(*output, index));
        header.dwBufferLength = static_cast<DWORD>(BufferFrames * BytesPerFrame);
        if (waveOutPrepareHeader(output->device, &header, sizeof header) != MMSYSERR_NOERROR) {
            // Nothing is queued yet, so unpreparing and closing cannot be refused.
            for (std::size_t prepared = 0; prepared < index; ++prepared) {
                waveOutUnprepareHeader(output->device, &output->headers[prepared], sizeof(WAVEHDR));
            }
            waveOutClose(output->device);
            CloseHandle(output->bufferDone);
            delete output;
            return nullptr;
        }
    }
    // The whole ring is queued while paused, so playback starts with every
    // buffer in place instead of racing the first refills.
    waveOutPause(output->device);
    refill(*output);
    waveOutRestart(output->device);
    output->feeder = std::thread(feedUntilClosed, std::ref(*output));
    return output;
}

std::uint64_t playedFrames(AudioOutput& output)
{
    std::lock_guard<std::mutex> guard(output.positionLock);
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(output.device, &time, sizeof time) != MMSYSERR_NOERROR) {
        return output.lastPlayedFrames;
    }
    // A device that cannot count samples names the unit it used instead.
    DWORD raw = 0;
    switch (time.wType) {
    case TIME_SAMPLES:
        raw = time.u.sample;
        break;
    case TIME_BYTES:
        raw = time.u.cb;
        break;
    case TIME_MS:
        raw = time.u.ms;
        break;
    default:
        return output.lastPlayedFrames;
    }
    if (time.wType != output.positionUnit) {
        output.positionUnit = time.wType;
        output.extendedPosition = raw;
    } else {
        // The difference taken modulo 2^32 and read as signed is a wrap when
        // it goes forward and a device's step back when it is small and negative.
        output.extendedPosition += static_cast<std::int32_t>(raw - output.lastRawPosition);
    }
    output.lastRawPosition = raw;
    output.lastPlayedFrames = framesFromPosition(output.extendedPosition, output.positionUnit, output.rate);
    return output.lastPlayedFrames;
}

void closeAudioOutput(AudioOutput* output)
{
    if (output == nullptr) {
        return;
    }
    output->stopping.store(true);
    SetEvent(output->bufferDone);
    // From here on the record belongs to the releasing thread, which frees it.
    auto handoff = std::make_shared<CloseHandoff>();
    std::thread(releaseAndFree, output, handoff).detach();
    std::unique_lock<std::mutex> guard(handoff->lock);
    handoff->released.wait_for(guard, CloseWait, [&handoff] { return handoff->done; });
}
