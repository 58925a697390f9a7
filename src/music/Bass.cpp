#include "music/Bass.h"

#include "music/AudioOutput.h"
#include "music/ModuleFeed.h"
#include "music/PlaybackPosition.h"

#include <chrono>
#include <memory>

namespace {

// An output whose played count has not moved for a second before the song has
// been heard to its end (longer than a busy machine's underruns), or has run a
// quarter of a second ahead of the steady clock (a device's readings jitter by
// a buffer, 46 ms), has failed: the clock takes over.
constexpr std::uint64_t StalledOutputFrames = OutputRate;
constexpr std::uint64_t RunawayOutputFrames = OutputRate / 4;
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
    ModuleFeed feed;
    std::unique_ptr<AudioOutput, OutputCloser> output;   // null: nothing audible, the steady clock leads
    SteadyClock::time_point startTime;
    OutputWatch watch;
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
    // A stalled output is left open, unread: closing it could block on the
    // very device that stopped answering. BASS_Free closes it.
    const std::uint64_t played = p.output && !p.watch.onClock ? playedFrames(*p.output) : 0;
    const std::uint64_t clock = clockFrame(p);
    std::lock_guard<std::mutex> guard(p.feed.lock);
    const ModuleRenderer& renderer = p.feed.renderer;
    // Within a video frame of the end: the last count read may fall short of
    // the rendered total by rounding.
    const bool songHeard = renderer.ended && played + SamplesPerFrame >= renderer.renderedFrames;
    const std::uint64_t heard = p.output ? watchOutput(p.watch, played, clock, StalledOutputFrames, RunawayOutputFrames, songHeard) : clock;
    if (!positionFollowsOutput()) {
        renderUntil(p.feed.renderer, heard + 1);
    }
    return heardPosition(p.heard, renderer, heard);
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
    return player && player->playing && player->output && !player->watch.onClock;
}
