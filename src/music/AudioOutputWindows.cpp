// The sound output on Windows: the audio engine (WASAPI), whose clock counts
// what the speakers have played, and where it cannot start (no endpoint, a
// stream refused, no COM) the waveform API, whose count runs ahead of what is
// heard under Wine. The choice is made once, when the output opens.

#include "music/AudioOutput.h"
#include "music/Wasapi.h"
#include "music/WaveOut.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Whichever output opened: exactly one of the two.
struct AudioOutput {
    WasapiOutput* wasapi = nullptr;
    WaveOutput* waveOut = nullptr;
    std::int32_t rate = 0;                  // sample frames per second
    AudioFrames watchedFrame = NoCount;     // test builds: the frame whose moment is still to be reported
};

namespace {

// The count of whichever output opened.
DeviceCount outputCount(AudioOutput& output)
{
    return output.wasapi != nullptr ? readWasapiCount(*output.wasapi) : readWaveOutCount(*output.waveOut);
}

// The status of the demo's normal end, the only one at which the sound is
// released.
constexpr UINT NormalEndStatus = 0;

// The end of a process whose sound device was left open: at once, without
// the system's own shutdown of the sound drivers, which would wait on the
// device too (under Wine, a driver thread stuck on a frozen sound server
// crashes that shutdown). Runs after main has returned and its locals are
// gone; the device goes with the process.
void endWithDeviceOpen()
{
    TerminateProcess(GetCurrentProcess(), NormalEndStatus);
}

#ifdef DEMO_OUTPUT_REPORT
// Test builds only: DEMO_SOUND_OUTPUT=waveout plays through the fallback as if
// the engine had refused the stream, and the output that plays is reported on
// the standard error.
bool engineSkipped()
{
    const char* chosen = std::getenv("DEMO_SOUND_OUTPUT");
    return chosen != nullptr && std::strcmp(chosen, "waveout") == 0;
}

void reportWasapi(const StreamFacts& facts)
{
    std::fprintf(stderr,
                 "sound output: WASAPI, shared mode; mix format %u Hz, %u bits, %u channels; buffer %u frames; "
                 "engine period %.1f ms; stream latency %.1f ms\n",
                 unsigned{facts.mixRate}, unsigned{facts.mixBits}, unsigned{facts.mixChannels},
                 unsigned{facts.bufferFrames}, facts.periodMs, facts.streamLatencyMs);
}

void reportWaveOut(const std::string& why)
{
    std::fprintf(stderr, "sound output: waveOut (the audio engine: %s)\n", why.c_str());
}

// DEMO_REPORT_COUNT_AT=N: the moment the output's count says sample frame N
// reached the listener is reported once, on the steady clock, placed
// between readings by the rate (tools/measure-sync.sh holds it against the
// moment N is heard).
AudioFrames watchedFrame()
{
    const char* frame = std::getenv("DEMO_REPORT_COUNT_AT");
    return frame != nullptr ? std::strtoll(frame, nullptr, 10) : NoCount;
}

void watchCount(AudioOutput& output, const DeviceCount& count)
{
    const AudioFrames heard = count.played - count.latency;
    if (output.watchedFrame == NoCount || heard < output.watchedFrame) {
        return;
    }
    const std::chrono::duration<double> now = std::chrono::steady_clock::now().time_since_epoch();
    const double beyond = static_cast<double>(heard - output.watchedFrame) / output.rate;
    std::fprintf(stderr, "count at frame %lld: %.6f\n", static_cast<long long>(output.watchedFrame),
                 now.count() - beyond);
    output.watchedFrame = NoCount;
}

// The count when the output is closed, which is when its sound stops: the
// Windows music test holds it against the sound the sink played.
void reportFinalCount(AudioOutput& output)
{
    const DeviceCount count = outputCount(output);
    std::fprintf(stderr, "count at close: %lld frames heard\n", static_cast<long long>(count.played - count.latency));
}
#else
bool engineSkipped()
{
    return false;
}

void reportWasapi(const StreamFacts&) {}
void reportWaveOut(const std::string&) {}

AudioFrames watchedFrame()
{
    return NoCount;
}

void watchCount(AudioOutput&, const DeviceCount&) {}
void reportFinalCount(AudioOutput&) {}
#endif

}

bool audioDeviceAvailable()
{
    return wasapiEndpointAvailable() || waveOutAvailable();
}

AudioOutput* openAudioOutput(ModuleFeed& feed, std::int32_t rate)
{
    if (rate <= 0) {
        return nullptr;
    }
    std::string failure = "skipped by DEMO_SOUND_OUTPUT";
    if (!engineSkipped()) {
        WasapiOutput* stream = startWasapi(feed, rate);
        if (wasapiPlaying(*stream, failure)) {
            reportWasapi(stream->facts);
            return new AudioOutput{stream, nullptr, rate, watchedFrame()};
        }
        // An engine that does not even let go of a refused stream leaves
        // nothing to fall back on: the steady clock leads, in silence.
        if (!closeWasapi(stream)) {
            std::atexit(endWithDeviceOpen);
            return nullptr;
        }
    }
    WaveOutput* device = openWaveOut(feed, rate);
    if (device == nullptr) {
        return nullptr;
    }
    reportWaveOut(failure);
    return new AudioOutput{nullptr, device, rate, watchedFrame()};
}

DeviceCount readDeviceCount(AudioOutput& output)
{
    const DeviceCount count = outputCount(output);
    watchCount(output, count);
    return count;
}

void closeAudioOutput(AudioOutput* output)
{
    if (output == nullptr) {
        return;
    }
    reportFinalCount(*output);
    const bool released = output->wasapi != nullptr ? closeWasapi(output->wasapi) : closeWaveOut(output->waveOut);
    delete output;
    if (!released) {
        std::atexit(endWithDeviceOpen);
    }
}
