// The sound output on platforms with OpenAL: SFML's audio module streams the
// feed; OpenAL itself is asked first whether any device opens at all.

#include "music/AudioOutput.h"

#include <AL/alc.h>
#include <SFML/Audio/SoundStream.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// About 46 ms per buffer: smaller chunks fell behind under load on two cores.
constexpr std::size_t ChunkFrames = 2048;
constexpr std::uint64_t MicrosecondsPerSecond = 1000000;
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
    output->stream.play();
    return output;
}

// The playing offset jumps by a chunk now and then while buffers are
// requeued; of two readings the smaller one is the steadier.
std::uint64_t playedFrames(AudioOutput& output)
{
    const sf::Int64 first = output.stream.getPlayingOffset().asMicroseconds();
    const sf::Int64 second = output.stream.getPlayingOffset().asMicroseconds();
    return static_cast<std::uint64_t>(std::max<sf::Int64>(0, std::min(first, second))) *
           static_cast<std::uint64_t>(output.rate) / MicrosecondsPerSecond;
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
