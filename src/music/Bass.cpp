#include "music/Bass.h"

#include "music/AudioOutput.h"
#include "music/ModuleFeed.h"
#include "music/PlaybackPosition.h"

#include <chrono>
#include <memory>

namespace {

// A device that opened but whose clock has not moved after this long is
// treated as no device at all.
constexpr double StalledOutputSeconds = 1.0;
constexpr MusicHandle TheModule = 1;
constexpr MusicHandle NoModule = 0;
constexpr std::uint64_t NoPosition = ~std::uint64_t{0};

using SteadyClock = std::chrono::steady_clock;

struct OutputCloser {
    void operator()(AudioOutput* output) const { closeAudioOutput(output); }
};

struct Player {
    std::int32_t rate = OutputRate;    // output sample frames per second
    bool deviceAvailable = false;
    bool loaded = false;
    bool playing = false;
    bool silent = false;               // nothing audible: a steady clock drives the position
    ModuleFeed feed;
    std::unique_ptr<AudioOutput, OutputCloser> output;
    SteadyClock::time_point startTime;
    HeardClock heard;
};

std::unique_ptr<Player> player;

std::uint64_t clockFrame(const Player& p)
{
    const std::chrono::duration<double> elapsed = SteadyClock::now() - p.startTime;
    return static_cast<std::uint64_t>(elapsed.count() * p.rate);
}

}

int BASS_Init(int, std::uint32_t freq, std::uint32_t, void*, const void*)
{
    player = std::make_unique<Player>();
    player->rate = static_cast<std::int32_t>(freq != 0 ? freq : OutputRate);
    player->deviceAvailable = audioDeviceAvailable();
    return player->deviceAvailable ? 1 : 0;
}

MusicHandle BASS_MusicLoad(int mem, const void* file, std::uint64_t offset, std::uint32_t length,
                           std::uint32_t, std::uint32_t)
{
    if (!player || mem == 0 || file == nullptr) {
        return 0;
    }
    const auto* bytes = static_cast<const unsigned char*>(file) + offset;
    player->loaded = openModule(player->feed.renderer, bytes, length, player->rate);
    return player->loaded ? TheModule : 0;
}

// The handle a position query expects: the module's, or NoModule when the
// module could not be loaded.
MusicHandle expectedHandle(const Player& p)
{
    return p.loaded ? TheModule : NoModule;
}

int BASS_ChannelPlay(MusicHandle handle, int)
{
    if (!player || handle != expectedHandle(*player) || player->playing) {
        return 0;
    }
    player->playing = true;
    player->startTime = SteadyClock::now();
    if (player->loaded && player->deviceAvailable) {
        player->output.reset(openAudioOutput(player->feed, player->rate));
    }
    player->silent = !player->output;
    return player->loaded ? 1 : 0;
}

std::uint64_t BASS_ChannelGetPosition(MusicHandle handle, std::uint32_t mode)
{
    if (!player || !player->playing || handle != expectedHandle(*player) || mode != BASS_POS_MUSIC_ORDER) {
        return NoPosition;
    }
    Player& p = *player;
    if (!p.loaded) {
        return nominalPosition(clockFrame(p), static_cast<std::uint32_t>(p.rate));
    }
    std::uint64_t played = 0;
    if (!p.silent) {
        played = playedFrames(*p.output);
        if (played == 0 && clockFrame(p) > StalledOutputSeconds * p.rate) {
            p.output.reset();
            p.silent = true;
        }
    }
    std::lock_guard<std::mutex> guard(p.feed.lock);
    if (p.silent) {
        played = clockFrame(p);
        renderUntil(p.feed.renderer, played + 1);
    }
    return heardPosition(p.heard, p.feed.renderer, played);
}

int BASS_Free()
{
    if (!player) {
        return 0;
    }
    player->output.reset();
    player.reset();
    return 1;
}

bool positionFollowsOutput()
{
    return player && player->playing && !player->silent;
}
