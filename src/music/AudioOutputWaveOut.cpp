// The fallback sound output on Windows: the waveform-audio (waveOut) API of
// winmm, which every Windows since NT and Wine provide without extra
// libraries.

#include "music/Timing.h"
#include "music/WaveOut.h"
#include "music/WindowsPcm.h"

#include <functional>

namespace {

// Longest the feeder sleeps without a sign from the device, in ms: bounds how
// long a stalled device or a lost wake keeps it from noticing a close.
constexpr DWORD FeederWakeMs = 20;
constexpr std::int64_t MillisecondsPerSecond = 1000;

std::int16_t* bufferSamples(WaveOutput& output, std::size_t index)
{
    return output.samples.data() + index * WaveOutBufferFrames * PcmChannels;
}

// Renders the next piece of the song into a free buffer and queues it.
// False when nothing more is to be queued: the song has ended, or the device
// refused the buffer (unplugged or failed), which ends playback the same way.
bool queueBuffer(WaveOutput& output, std::size_t index)
{
    const std::size_t frames = feedAudio(*output.feed, bufferSamples(output, index), WaveOutBufferFrames);
    if (frames < WaveOutBufferFrames) {
        output.queueingOver = true;
    }
    if (frames == 0) {
        return false;
    }
    WAVEHDR& header = output.headers[index];
    header.dwBufferLength = static_cast<DWORD>(frames * PcmBytesPerFrame);
    if (waveOutWrite(output.device, &header, sizeof header) != MMSYSERR_NOERROR) {
        output.queueingOver = true;
        return false;
    }
    output.queued[index] = true;
    return !output.queueingOver;
}

// Refills, in queue order, every buffer the device has finished with.
void refill(WaveOutput& output)
{
    while (!output.queueingOver && !output.stopping.load()) {
        const std::size_t index = output.nextBuffer;
        if (output.queued[index] && !waveOutBufferDone(output.headers[index])) {
            return;
        }
        if (output.queued[index]) {
            output.lastReturnMs.store(GetTickCount64());
        }
        output.queued[index] = false;
        output.nextBuffer = (index + 1) % WaveOutBufferCount;
        if (!queueBuffer(output, index)) {
            return;
        }
    }
}

void feedUntilClosed(WaveOutput& output)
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
AudioFrames framesFromPosition(std::int64_t position, UINT unit, std::int32_t rate)
{
    const AudioFrames value = position > 0 ? position : 0;
    switch (unit) {
    case TIME_SAMPLES: return value;
    case TIME_BYTES: return value / PcmBytesPerFrame;
    case TIME_MS: return value * rate / MillisecondsPerSecond;
    default: return 0;
    }
}

}

bool waveOutAvailable()
{
    const WAVEFORMATEX format = pcmFormat(OutputRate);
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        return false;
    }
    waveOutClose(device);
    return true;
}

WaveOutput* openWaveOut(ModuleFeed& feed, std::int32_t rate)
{
    if (rate <= 0) {
        return nullptr;
    }
    auto* output = new WaveOutput;
    output->feed = &feed;
    output->rate = rate;
    output->samples.assign(WaveOutBufferCount * WaveOutBufferFrames * PcmChannels, 0);
    output->bufferDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const WAVEFORMATEX format = pcmFormat(static_cast<DWORD>(rate));
    if (output->bufferDone == nullptr ||
        waveOutOpen(&output->device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(output->bufferDone), 0,
                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        output->device = nullptr;
        discardOutput(output, 0);
        return nullptr;
    }
    for (std::size_t index = 0; index < WaveOutBufferCount; ++index) {
        WAVEHDR& header = output->headers[index];
        header.lpData = reinterpret_cast<LPSTR>(bufferSamples(*output, index));
        header.dwBufferLength = static_cast<DWORD>(WaveOutBufferFrames * PcmBytesPerFrame);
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

DeviceCount readWaveOutCount(WaveOutput& output)
{
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(output.device, &time, sizeof time) != MMSYSERR_NOERROR) {
        return DeviceCount{output.lastPlayedFrames, 0};
    }
    // A device that cannot count samples names the unit it used instead.
    DWORD raw = 0;
    if (!rawPosition(time, raw)) {
        return DeviceCount{output.lastPlayedFrames, 0};
    }
    if (time.wType != output.positionUnit) {
        output.positionUnit = time.wType;
        output.position = WrappingCounter{raw, raw};
    }
    output.lastPlayedFrames = framesFromPosition(followCounter(output.position, raw), output.positionUnit, output.rate);
    // Nothing to subtract: since Vista the waveform API plays through the
    // audio engine, whose position is the sample now leaving the endpoint,
    // and it reports no latency of its own.
    return DeviceCount{output.lastPlayedFrames, 0};
}

