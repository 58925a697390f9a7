// The sound output on Windows: the waveform-audio (waveOut) API of winmm,
// which every Windows since NT and Wine provide without extra libraries.

#include "music/AudioOutput.h"
#include "music/PlaybackPosition.h"
#include "music/Timing.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <future>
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
// Longest the feeder sleeps without a sign from the device, in ms: bounds how
// long a stalled device or a lost wake keeps it from noticing a close.
constexpr DWORD FeederWakeMs = 20;
// 1 ms steps a driver is given to hand every buffer back after a reset.
constexpr int ReturnWaitSteps = 500;
// Longest closeAudioOutput waits for the release: a sound system that stopped
// answering (a frozen sound server under Wine) can block it for good; it then
// finishes, and frees everything, on its own thread if the system answers.
constexpr std::chrono::milliseconds CloseWait{1000};
// A device that has held a queued buffer this long without handing any back
// has stopped (a headset unplugged, a sound server frozen): resetting it would
// block inside the driver. Such a device is left as it is.
constexpr ULONGLONG StalledDeviceMs = 1000;
// The status of the demo's normal end, the only one at which the sound is
// released.
constexpr UINT NormalEndStatus = 0;
constexpr std::int64_t MillisecondsPerSecond = 1000;

}

// One open waveOut device and the buffers queued on it. Allocated once by
// openAudioOutput and never moved: the driver holds pointers to `headers`
// and `samples` while they are queued.
struct AudioOutput {
    HWAVEOUT device = nullptr;
    // Set by the driver whenever it finishes a buffer (CALLBACK_EVENT): unlike
    // a callback on the driver's thread, where waveOutWrite deadlocks, it lets
    // the feeder make every device call, checking each buffer's WHDR_DONE.
    HANDLE bufferDone = nullptr;
    ModuleFeed* feed = nullptr;
    std::int32_t rate = 0;                               // sample frames per second
    std::array<WAVEHDR, BufferCount> headers{};
    std::array<bool, BufferCount> queued{};              // written and not yet seen done
    std::vector<std::int16_t> samples;                   // BufferCount × BufferFrames frames, interleaved
    std::size_t nextBuffer = 0;                          // the device finishes buffers in queue order
    bool queueingOver = false;                           // song ended or device refused a buffer; feeder thread only
    std::atomic<ULONGLONG> lastReturnMs{0};              // GetTickCount64() when a buffer last came back
    std::atomic<bool> stopping{false};
    std::thread feeder;

    UINT positionUnit = 0;                               // TIME_* of the last reading, 0 before the first
    WrappingCounter position;                            // in positionUnit
    std::uint64_t lastPlayedFrames = 0;                  // the answer when the device gives none
};

namespace {

WAVEFORMATEX pcmFormat(DWORD rate)
{
    return WAVEFORMATEX{WAVE_FORMAT_PCM, Channels, rate, rate * BytesPerFrame, BytesPerFrame, BitsPerSample, 0};
}

// The driver sets WHDR_DONE from its own thread: the read must not be cached.
bool isDone(const WAVEHDR& header)
{
    return (static_cast<const volatile DWORD&>(header.dwFlags) & WHDR_DONE) != 0;
}

std::int16_t* bufferSamples(AudioOutput& output, std::size_t index)
{
    return output.samples.data() + index * BufferFrames * Channels;
}

// Renders the next piece of the song into a free buffer and queues it.
// False when nothing more is to be queued: the song has ended, or the device
// refused the buffer (unplugged or failed), which ends playback the same way.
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
        if (output.queued[index]) {
            output.lastReturnMs.store(GetTickCount64());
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
    // Two cores shared with the frame loop: a long frame must not starve it.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    while (!output.stopping.load() && !output.queueingOver) {
        refill(output);
        WaitForSingleObject(output.bufferDone, FeederWakeMs);
    }
}

// The count a position reading holds, in whichever unit the device chose;
// false for a unit that counts no time played.
bool rawPosition(const MMTIME& time, DWORD& raw)
{
    switch (time.wType) {
    case TIME_SAMPLES: raw = time.u.sample; return true;
    case TIME_BYTES: raw = time.u.cb; return true;
    case TIME_MS: raw = time.u.ms; return true;
    default: return false;
    }
}

// Sample frames that a position in `unit` stands for.
std::uint64_t framesFromPosition(std::int64_t position, UINT unit, std::int32_t rate)
{
    const auto value = static_cast<std::uint64_t>(position > 0 ? position : 0);
    switch (unit) {
    case TIME_SAMPLES: return value;
    case TIME_BYTES: return value / BytesPerFrame;
    case TIME_MS: return value * static_cast<std::uint64_t>(rate) / MillisecondsPerSecond;
    default: return 0;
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

// Frees a record whose device has queued nothing yet, so that unpreparing its
// first `prepared` headers and closing it cannot be refused.
void discardOutput(AudioOutput* output, std::size_t prepared)
{
    for (std::size_t index = 0; index < prepared; ++index) {
        waveOutUnprepareHeader(output->device, &output->headers[index], sizeof(WAVEHDR));
    }
    if (output->device != nullptr) {
        waveOutClose(output->device);
    }
    if (output->bufferDone != nullptr) {
        CloseHandle(output->bufferDone);
    }
    delete output;
}

// True when the device holds a buffer and has handed none back for a while.
bool deviceStalled(const AudioOutput& output)
{
    bool holding = false;
    for (std::size_t index = 0; index < BufferCount; ++index) {
        holding = holding || (output.queued[index] && !isDone(output.headers[index]));
    }
    return holding && GetTickCount64() - output.lastReturnMs.load() > StalledDeviceMs;
}

// Releases the device and frees the record, then tells closeAudioOutput
// whether it did; a stalled device is left open, with its buffers, which the
// driver may still own.
void releaseAndFree(AudioOutput* output, std::promise<bool> released)
{
    output->feeder.join();
    if (deviceStalled(*output)) {
        released.set_value(false);
        return;
    }
    const bool closed = releaseDevice(*output);
    if (closed) {
        CloseHandle(output->bufferDone);
        delete output;
    }
    // Otherwise the driver still owns buffers inside the record, and freeing
    // it would let the driver write into freed memory: only a broken driver
    // does this, at most once, at the end of the program.
    released.set_value(closed);
}

// The end of a process whose sound device was left open: at once, without
// the system's own shutdown of the sound drivers, which would wait on the
// device too (under Wine, a driver thread stuck on a frozen sound server
// crashes that shutdown). Runs after main has returned and its locals are
// gone; the device goes with the process.
void endWithDeviceOpen()
{
    TerminateProcess(GetCurrentProcess(), NormalEndStatus);
}

}

bool audioDeviceAvailable()
{
    const WAVEFORMATEX format = pcmFormat(OutputRate);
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
        output->device = nullptr;
        discardOutput(output, 0);
        return nullptr;
    }
    for (std::size_t index = 0; index < BufferCount; ++index) {
        WAVEHDR& header = output->headers[index];
        header.lpData = reinterpret_cast<LPSTR>(bufferSamples(*output, index));
        header.dwBufferLength = static_cast<DWORD>(BufferFrames * BytesPerFrame);
        if (waveOutPrepareHeader(output->device, &header, sizeof header) != MMSYSERR_NOERROR) {
            discardOutput(output, index);
            return nullptr;
        }
    }
    // The whole ring is queued while paused, so playback starts with every
    // buffer in place instead of racing the first refills.
    waveOutPause(output->device);
    output->lastReturnMs.store(GetTickCount64());
    refill(*output);
    waveOutRestart(output->device);
    output->feeder = std::thread(feedUntilClosed, std::ref(*output));
    return output;
}

std::uint64_t playedFrames(AudioOutput& output)
{
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(output.device, &time, sizeof time) != MMSYSERR_NOERROR) {
        return output.lastPlayedFrames;
    }
    // A device that cannot count samples names the unit it used instead.
    DWORD raw = 0;
    if (!rawPosition(time, raw)) {
        return output.lastPlayedFrames;
    }
    if (time.wType != output.positionUnit) {
        output.positionUnit = time.wType;
        output.position = WrappingCounter{raw, raw};
    }
    output.lastPlayedFrames = framesFromPosition(followCounter(output.position, raw), output.positionUnit, output.rate);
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
    std::promise<bool> released;
    std::future<bool> done = released.get_future();
    std::thread releasing(releaseAndFree, output, std::move(released));
    if (done.wait_for(CloseWait) == std::future_status::ready) {
        // Joined, not left to end by itself: under Wine a thread still ending
        // when the process is terminated crashes the termination.
        releasing.join();
        if (done.get()) {
            return;
        }
    } else {
        releasing.detach();
    }
    std::atexit(endWithDeviceOpen);
}
