#include "music/Bass.h"

#include "music/ModuleRenderer.h"

#include <AL/alc.h>
#include <SFML/Audio/SoundStream.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <mutex>

namespace {

// About 46 ms per buffer: smaller chunks fell behind under load on two cores.
constexpr std::size_t ChunkFrames = 2048;
// A device that opened but whose clock has not moved after this long is
// treated as no device at all.
constexpr double StalledOutputSeconds = 1.0;
constexpr MusicHandle TheModule = 1;
constexpr std::int32_t DefaultRate = 44100;  // used when the caller asks for rate 0
constexpr std::uint64_t NoPosition = ~std::uint64_t{0};

using SteadyClock = std::chrono::steady_clock;

struct Player;

// SFML asks for audio through this subclass on its own streaming thread; the
// renderer it feeds is shared with position queries on the main thread.
class ModuleStream : public sf::SoundStream {
public:
    ModuleStream(Player& player, std::int32_t rate) : player_(player)
    {
        initialize(OutputChannels, static_cast<unsigned int>(rate));
    }
    ~ModuleStream() override { stop(); }

private:
    bool onGetData(Chunk& data) override;
    void onSeek(sf::Time) override {}

    Player& player_;
    std::array<sf::Int16, ChunkFrames * OutputChannels> buffer_{};
};

struct Player {
    std::int32_t rate = 44100;         // output sample frames per second
    bool outputAvailable = false;
    bool loaded = false;
    bool playing = false;
    bool silent = false;               // no audible output: the clock drives the position
    std::mutex rendererLock;           // the streaming thread renders while the main thread looks up rows
    ModuleRenderer renderer;
    std::unique_ptr<ModuleStream> stream;
    SteadyClock::time_point startTime;
    std::uint64_t heardFrame = 0;      // never decreases
};

std::unique_ptr<Player> player;

bool ModuleStream::onGetData(Chunk& data)
{
    std::lock_guard<std::mutex> guard(player_.rendererLock);
    const std::size_t frames = renderFrames(player_.renderer, buffer_.data(), ChunkFrames);
    data.samples = buffer_.data();
    data.sampleCount = frames * OutputChannels;
    return frames > 0;
}

bool canOpenOutput()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        return false;
    }
    alcCloseDevice(device);
    return true;
}

std::uint64_t clockFrame(const Player& p)
{
    const std::chrono::duration<double> elapsed = SteadyClock::now() - p.startTime;
    return static_cast<std::uint64_t>(elapsed.count() * p.rate);
}

// The output's playing offset jumps by a chunk now and then while buffers are
// requeued; of two readings the smaller one is the steadier.
std::uint64_t outputFrame(const ModuleStream& stream, std::int32_t rate)
{
    const sf::Int64 first = stream.getPlayingOffset().asMicroseconds();
    const sf::Int64 second = stream.getPlayingOffset().asMicroseconds();
    return static_cast<std::uint64_t>(std::min(first, second)) * static_cast<std::uint64_t>(rate) / 1000000;
}

void switchToClock(Player& p)
{
    p.stream.reset();
    p.silent = true;
}

}

int BASS_Init(int, std::uint32_t freq, std::uint32_t, void*, const void*)
{
    player = std::make_unique<Player>();
    player->rate = freq != 0 ? static_cast<std::int32_t>(freq) : DefaultRate;
    player->outputAvailable = canOpenOutput();
    return player->outputAvailable ? 1 : 0;
}

MusicHandle BASS_MusicLoad(int mem, const void* file, std::uint64_t offset, std::uint32_t length,
                           std::uint32_t, std::uint32_t)
{
    if (!player || mem == 0 || file == nullptr) {
        return 0;
    }
    const auto* bytes = static_cast<const unsigned char*>(file) + offset;
    player->loaded = openModule(player->renderer, bytes, length, player->rate);
    return player->loaded ? TheModule : 0;
}

int BASS_ChannelPlay(MusicHandle handle, int)
{
    if (!player || !player->loaded || handle != TheModule || player->playing) {
        return 0;
    }
    player->playing = true;
    player->startTime = SteadyClock::now();
    if (player->outputAvailable) {
        player->stream = std::make_unique<ModuleStream>(*player, player->rate);
        player->stream->play();
    } else {
        player->silent = true;
    }
    return 1;
}

std::uint64_t BASS_ChannelGetPosition(MusicHandle handle, std::uint32_t mode)
{
    if (!player || !player->playing || handle != TheModule || mode != BASS_POS_MUSIC_ORDER) {
        return NoPosition;
    }
    Player& p = *player;
    if (!p.silent) {
        const std::uint64_t heard = outputFrame(*p.stream, p.rate);
        if (heard == 0 && clockFrame(p) > StalledOutputSeconds * p.rate) {
            switchToClock(p);
        } else {
            p.heardFrame = std::max(p.heardFrame, heard);
        }
    }
    std::lock_guard<std::mutex> guard(p.rendererLock);
    if (p.silent) {
        p.heardFrame = std::max(p.heardFrame, clockFrame(p));
        renderUntil(p.renderer, p.heardFrame + 1);
    }
    return positionAtFrame(p.renderer, p.heardFrame);
}

int BASS_Free()
{
    if (!player) {
        return 0;
    }
    player->stream.reset();
    player.reset();
    return 1;
}
