#pragma once

// The waveform-audio (waveOut) output, the fallback where the audio engine
// does not start (AudioOutputWindows.cpp chooses): its record, shared by its
// two halves, playing (AudioOutputWaveOut.cpp) and releasing the device
// (WaveOutRelease.cpp), and its calls, which mirror AudioOutput.h's.

#include "music/AudioOutput.h"
#include "music/PlaybackPosition.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

// Four buffers of 2048 sample frames (46 ms each at 44100 Hz) keep about
// 186 ms queued: enough that a slow video frame on two busy cores does not
// let the device run dry, short enough that closing stops the sound at once.
constexpr std::size_t WaveOutBufferCount = 4;
constexpr std::size_t WaveOutBufferFrames = 2048;

// One open waveOut device and the buffers queued on it. Allocated once by
// openWaveOut and never moved: the driver holds pointers to `headers`
// and `samples` while they are queued.
struct WaveOutput {
    HWAVEOUT device = nullptr;
    // Set by the driver whenever it finishes a buffer (CALLBACK_EVENT): unlike
    // a callback on the driver's thread, where waveOutWrite deadlocks, it lets
    // the feeder make every device call, checking each buffer's WHDR_DONE.
    HANDLE bufferDone = nullptr;
    ModuleFeed* feed = nullptr;
    std::int32_t rate = 0;                                   // sample frames per second
    std::array<WAVEHDR, WaveOutBufferCount> headers{};
    std::array<bool, WaveOutBufferCount> queued{};           // written and not yet seen done
    std::vector<std::int16_t> samples;                       // every buffer's frames, interleaved
    std::size_t nextBuffer = 0;                              // the device finishes buffers in queue order
    bool queueingOver = false;                               // song ended or device refused a buffer; feeder thread only
    std::atomic<ULONGLONG> lastReturnMs{0};                  // GetTickCount64() when a buffer last came back
    std::atomic<bool> stopping{false};
    std::thread feeder;

    UINT positionUnit = 0;                                   // TIME_* of the last reading, 0 before the first
    WrappingCounter position;                                // in positionUnit
    AudioFrames lastPlayedFrames = 0;                        // the answer when the device gives none
};

// True once the driver has finished with a buffer. It sets WHDR_DONE from its
// own thread: the read must not be cached.
inline bool waveOutBufferDone(const WAVEHDR& header)
{
    return (static_cast<const volatile DWORD&>(header.dwFlags) & WHDR_DONE) != 0;
}

// Frees a record whose device has queued nothing yet, so that unpreparing its
// first `prepared` headers and closing it cannot be refused.
void discardOutput(WaveOutput* output, std::size_t prepared);

// True when the waveform API's default device opens for the demo's format.
bool waveOutAvailable();

// Starts playing `feed` at `rate` sample frames per second; null when the
// device does not open.
WaveOutput* openWaveOut(ModuleFeed& feed, std::int32_t rate);

// The frames the device reports as played; no latency figure.
DeviceCount readWaveOutCount(WaveOutput& output);

// Stops playback and releases the device, waiting a second at most. False
// when the device was left open (it stopped answering): the process must
// then end without the system's shutdown of the sound drivers.
bool closeWaveOut(WaveOutput* output);
