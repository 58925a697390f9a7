// The sound output on platforms with OpenAL: SFML's audio module streams the
// feed; OpenAL itself is asked first whether any device opens at all.

#include "music/AudioOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SFML/Audio/SoundStream.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// About 46 ms per buffer: smaller chunks fell behind under load on two cores.
constexpr std::size_t ChunkFrames = 2048;
constexpr sf::Int64 MicrosecondsPerSecond = 1000000;
// Longest closeAudioOutput waits for the release: OpenAL's device waits on the
// sound server as it goes, and a server that stopped answering (a frozen
// PulseAudio) holds it for half a minute. The release then finishes, and frees
// everything, on its own thread.
constexpr std::chrono::milliseconds CloseWait{1000};

// SFML's streaming API asks for audio through a subclass, on its own thread.
class FeedStream : public sf::SoundStream {
public:
    FeedStream(ModuleFeed& feed, std::int32_t rate) : feed_(feed)
    {
        initialize(OutputChannels, static_cast<unsigned int>(rate));
    }
    ~FeedStream() override { stop(); }

    // From now on the feed is never read again: it may be gone before the
    // stream has stopped.
    void leaveFeed() { feedLeft_.store(true); }

    // The OpenAL source SFML plays the stream on.
    ALuint source() const { return m_source; }

private:
    bool onGetData(Chunk& data) override
    {
        if (feedLeft_.load()) {
            return false;
        }
        const std::size_t frames = feedAudio(feed_, buffer_.data(), ChunkFrames);
        data.samples = buffer_.data();
        data.sampleCount = frames * OutputChannels;
        return frames > 0;
    }
    void onSeek(sf::Time) override {}

    ModuleFeed& feed_;
    std::atomic<bool> feedLeft_{false};
    std::array<sf::Int16, ChunkFrames * OutputChannels> buffer_{};
};

}

struct AudioOutput {
    std::int32_t rate;
    FeedStream stream;
    LPALGETSOURCEDVSOFT sourceLatency = nullptr;   // null without the extension
};

bool audioDeviceAvailable()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        return false;
    }
    alcCloseDevice(device);
    return true;
}

// SFML's stream reports no failure of its own: the caller has asked
// audioDeviceAvailable() first, as the header says.
AudioOutput* openAudioOutput(ModuleFeed& feed, std::int32_t rate)
{
    auto* output = new AudioOutput{rate, FeedStream(feed, rate)};
    if (alIsExtensionPresent("AL_SOFT_source_latency") == AL_TRUE) {
        output->sourceLatency = reinterpret_cast<LPALGETSOURCEDVSOFT>(alGetProcAddress("alGetSourcedvSOFT"));
    }
    output->stream.play();
    return output;
}

// The offset counts the stream's frames played by OpenAL's mixer; OpenAL
// Soft's source latency extension tells how long those take to leave the
// device (its own buffer and, on PulseAudio, the server's and the sink's).
DeviceCount readDeviceCount(AudioOutput& output)
{
    const sf::Int64 played = output.stream.getPlayingOffset().asMicroseconds();
    ALdouble offsetAndLatency[2] = {0.0, 0.0};
    if (output.sourceLatency != nullptr) {
        output.sourceLatency(output.stream.source(), AL_SEC_OFFSET_LATENCY_SOFT, offsetAndLatency);
    }
    return DeviceCount{played * output.rate / MicrosecondsPerSecond,
                       static_cast<AudioFrames>(offsetAndLatency[1] * output.rate)};
}

void closeAudioOutput(AudioOutput* output)
{
    if (output == nullptr) {
        return;
    }
    output->stream.leaveFeed();
    std::promise<void> released;
    const std::future<void> done = released.get_future();
    std::thread(
        [output](std::promise<void> finished) {
            delete output;
            finished.set_value();
        },
        std::move(released))
        .detach();
    done.wait_for(CloseWait);
}
