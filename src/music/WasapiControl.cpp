// The audio engine's stream as the main thread sees it: the endpoint looked
// for, the stream's thread started and waited for, its clock read, and its
// end, waited for a second at most.

#include "music/Wasapi.h"
#include "music/WindowsPcm.h"

#include <mmdeviceapi.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr std::int64_t HundredNsPerSecond = 10000000;   // the clock's moments are in 100 ns units
// How long the thread that opens the stream is waited for.
constexpr std::chrono::seconds OpenWait{3};
// Longest closeWasapi waits: a call into a device that stopped answering
// (IAudioClient::Stop under Wine with its sound server frozen) can block the
// stream's thread for good.
constexpr std::chrono::milliseconds CloseWait{1000};

}

bool wasapiEndpointAvailable()
{
    // The calling thread may be in an apartment already (RPC_E_CHANGED_MODE):
    // COM then works as it is.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) {
        return false;
    }
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* device = nullptr;
    const bool found = SUCCEEDED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL,
                                                  __uuidof(IMMDeviceEnumerator),
                                                  reinterpret_cast<void**>(&enumerator))) &&
                       SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device));
    if (device != nullptr) {
        device->Release();
    }
    if (enumerator != nullptr) {
        enumerator->Release();
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return found;
}

WasapiOutput* startWasapi(ModuleFeed& feed, std::int32_t rate)
{
    auto* output = new WasapiOutput;
    output->feed = &feed;
    output->rate = rate;
    output->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (output->wake == nullptr) {
        output->failure = "no event for the engine";
        output->opened.set_value(false);
        output->released.set_value();
        return output;
    }
    output->stream = std::thread(runWasapiStream, std::ref(*output));
    return output;
}

bool wasapiPlaying(WasapiOutput& output, std::string& failure)
{
    std::future<bool> answer = output.opened.get_future();
    if (answer.wait_for(OpenWait) != std::future_status::ready) {
        failure = "the audio engine did not answer within 3 s";
        return false;
    }
    const bool playing = answer.get();
    failure = output.failure;
    return playing;
}

DeviceCount readWasapiCount(WasapiOutput& output)
{
    ClockStamp stamp;
    {
        std::lock_guard<std::mutex> guard(output.stampLock);
        stamp = output.stamp;
    }
    if (!stamp.valid) {
        return DeviceCount{};
    }
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    const std::int64_t now = rescaleCount(counter.QuadPart, frequency.QuadPart, HundredNsPerSecond);
    const std::int64_t elapsed = std::max<std::int64_t>(0, now - stamp.moment);
    const AudioFrames since = std::min<AudioFrames>(rescaleCount(elapsed, HundredNsPerSecond, output.rate), stamp.reach);
    // The clock counts what has reached the speakers: nothing to subtract.
    return DeviceCount{stamp.played + since, 0};
}

bool closeWasapi(WasapiOutput* output)
{
    if (output == nullptr) {
        return true;
    }
    output->stopping.store(true);
    if (output->wake != nullptr) {
        SetEvent(output->wake);
    }
    std::future<void> released = output->released.get_future();
    if (released.wait_for(CloseWait) != std::future_status::ready) {
        // The thread still uses the record: both are left to the process's end.
        output->stream.detach();
        return false;
    }
    if (output->stream.joinable()) {
        output->stream.join();
    }
    if (output->wake != nullptr) {
        CloseHandle(output->wake);
    }
    delete output;
    return true;
}
