// The sound output through the Windows audio engine: one shared-mode stream
// on the default render endpoint, fed by its own thread each time the engine
// asks (the event it sets once a period), its position from the engine's
// clock (IAudioClock), which counts the frames that have reached the
// speakers.

#include <initguid.h>

#include "music/Wasapi.h"
#include "music/WindowsPcm.h"

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cstdio>

// The engine converts our PCM stream to its mix format, whatever that is
// (Windows 7 and later; MinGW's headers may predate the names).
#ifndef AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM
#define AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM 0x80000000
#endif
#ifndef AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY
#define AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY 0x08000000
#endif

namespace {

constexpr REFERENCE_TIME UnitsPerMs = 10000;   // REFERENCE_TIME counts 100 ns
// The stream's buffer: 60 ms, six of the engine's usual 10 ms periods, so a
// slow video frame on two busy cores does not let it run dry. Windows' clock
// counts what is heard whatever the buffer; Wine's does not quite, and at
// 100 ms it ran up to 67 ms behind the sound where at 60 ms it ran 7 to 36.
constexpr REFERENCE_TIME BufferDuration = 60 * UnitsPerMs;
constexpr DWORD StreamFlags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                              AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
// Longest the thread sleeps without a sign from the engine, in ms: bounds how
// long a dead device or a lost wake keeps it from noticing a close.
constexpr DWORD FeederWakeMs = 20;

// The stream's interfaces, each released by releaseEngine.
struct Engine {
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* device = nullptr;
    IAudioClient* client = nullptr;
    IAudioRenderClient* render = nullptr;
    IAudioClock* clock = nullptr;
    UINT64 clockFrequency = 0;     // the clock's units per second
    UINT32 bufferFrames = 0;
    bool started = false;
    AudioFrames written = 0;       // frames handed to the engine
    AudioFrames played = 0;        // the clock's last reading
    bool songOver = false;         // the feed has rendered its last frame
};

template <typename Interface>
void release(Interface*& pointer)
{
    if (pointer != nullptr) {
        pointer->Release();
        pointer = nullptr;
    }
}

void releaseEngine(Engine& engine)
{
    if (engine.started) {
        engine.client->Stop();
    }
    release(engine.clock);
    release(engine.render);
    release(engine.client);
    release(engine.device);
    release(engine.enumerator);
}

// True for a call that succeeded; otherwise `failure` names it.
bool succeeded(HRESULT result, const char* call, std::string& failure)
{
    if (SUCCEEDED(result)) {
        return true;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (0x%08lx)", call, static_cast<unsigned long>(result));
    failure = text;
    return false;
}

// Tops the buffer up and takes the clock's reading. False when the stream is
// done with: a call failed (the device was unplugged or invalidated), or the
// song has been heard to its end.
bool serve(Engine& engine, WasapiOutput& output)
{
    UINT32 padding = 0;
    if (FAILED(engine.client->GetCurrentPadding(&padding))) {
        return false;
    }
    if (!engine.songOver && padding < engine.bufferFrames) {
        const UINT32 space = engine.bufferFrames - padding;
        BYTE* data = nullptr;
        if (FAILED(engine.render->GetBuffer(space, &data))) {
            return false;
        }
        const std::size_t frames = feedAudio(*output.feed, reinterpret_cast<std::int16_t*>(data), space);
        engine.songOver = frames < space;
        if (FAILED(engine.render->ReleaseBuffer(static_cast<UINT32>(frames), 0))) {
            return false;
        }
        engine.written += static_cast<AudioFrames>(frames);
    }
    UINT64 position = 0;
    UINT64 moment = 0;
    if (FAILED(engine.clock->GetPosition(&position, &moment))) {
        return false;
    }
    const AudioFrames played = rescaleCount(static_cast<std::int64_t>(position),
                                            static_cast<std::int64_t>(engine.clockFrequency), output.rate);
    const AudioFrames reach = played > engine.played ? std::max<AudioFrames>(0, engine.written - played) : 0;
    engine.played = played;
    {
        std::lock_guard<std::mutex> guard(output.stampLock);
        output.stamp = ClockStamp{true, played, static_cast<std::int64_t>(moment), reach};
    }
    return !(engine.songOver && played >= engine.written);
}

void describeStream(Engine& engine, StreamFacts& facts)
{
    facts.bufferFrames = engine.bufferFrames;
    WAVEFORMATEX* mix = nullptr;
    if (SUCCEEDED(engine.client->GetMixFormat(&mix)) && mix != nullptr) {
        facts.mixRate = mix->nSamplesPerSec;
        facts.mixBits = mix->wBitsPerSample;
        facts.mixChannels = mix->nChannels;
        CoTaskMemFree(mix);
    }
    REFERENCE_TIME latency = 0;
    if (SUCCEEDED(engine.client->GetStreamLatency(&latency))) {
        facts.streamLatencyMs = static_cast<double>(latency) / UnitsPerMs;
    }
    REFERENCE_TIME period = 0;
    if (SUCCEEDED(engine.client->GetDevicePeriod(&period, nullptr))) {
        facts.periodMs = static_cast<double>(period) / UnitsPerMs;
    }
}

// Opens the stream, fills its buffer and starts it; false, with `failure`
// set, when any step is refused.
bool openEngine(Engine& engine, WasapiOutput& output, std::string& failure)
{
    const WAVEFORMATEX format = pcmFormat(static_cast<DWORD>(output.rate));
    const bool ready =
        succeeded(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void**>(&engine.enumerator)),
                  "creating the device enumerator", failure) &&
        succeeded(engine.enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &engine.device),
                  "IMMDeviceEnumerator::GetDefaultAudioEndpoint", failure) &&
        succeeded(engine.device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                          reinterpret_cast<void**>(&engine.client)),
                  "IMMDevice::Activate", failure) &&
        succeeded(engine.client->Initialize(AUDCLNT_SHAREMODE_SHARED, StreamFlags, BufferDuration, 0, &format, nullptr),
                  "IAudioClient::Initialize", failure) &&
        succeeded(engine.client->SetEventHandle(output.wake), "IAudioClient::SetEventHandle", failure) &&
        succeeded(engine.client->GetBufferSize(&engine.bufferFrames), "IAudioClient::GetBufferSize", failure) &&
        succeeded(engine.client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&engine.render)),
                  "getting IAudioRenderClient", failure) &&
        succeeded(engine.client->GetService(__uuidof(IAudioClock), reinterpret_cast<void**>(&engine.clock)),
                  "getting IAudioClock", failure) &&
        succeeded(engine.clock->GetFrequency(&engine.clockFrequency), "IAudioClock::GetFrequency", failure);
    if (!ready) {
        return false;
    }
    if (engine.clockFrequency == 0) {
        failure = "the engine's clock has no frequency";
        return false;
    }
    describeStream(engine, output.facts);
    // The whole buffer is written before the start, so playback begins with
    // every frame in place instead of racing the first refill.
    if (!serve(engine, output)) {
        failure = "the first buffer could not be written";
        return false;
    }
    // A close that came first (the open was given up on) must not start it.
    if (output.stopping.load()) {
        failure = "closed before it started";
        return false;
    }
    engine.started = succeeded(engine.client->Start(), "IAudioClient::Start", failure);
    return engine.started;
}

void feedUntilClosed(Engine& engine, WasapiOutput& output)
{
    bool feeding = true;
    while (!output.stopping.load()) {
        WaitForSingleObject(output.wake, FeederWakeMs);
        if (feeding && !output.stopping.load()) {
            // Done with (dead or played out): the count stays where it stood.
            feeding = serve(engine, output);
        }
    }
}

}

void runWasapiStream(WasapiOutput& output)
{
    // Two cores shared with the frame loop: a long frame must not starve it.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Engine engine;
    std::string failure;
    const bool playing = succeeded(com, "CoInitializeEx", failure) && openEngine(engine, output, failure);
    output.failure = failure;
    output.opened.set_value(playing);
    if (playing) {
        feedUntilClosed(engine, output);
    }
    releaseEngine(engine);
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    output.released.set_value();
}
