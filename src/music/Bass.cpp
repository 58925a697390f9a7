#include "music/Bass.h"

#include "music/AudioOutput.h"
#include "music/FrameAim.h"
#include "music/ModuleFeed.h"
#include "music/PlaybackPosition.h"

#include <chrono>
#include <memory>

namespace {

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
    MusicClockLimits limits{};
    MusicClock clock;
    HeardClock heard;
    FrameAimLimits aimLimits{};
    FrameAim aim;
    AudioFrames lastReadAt = NoCount;   // steady clock at the last position read; NoCount once its frame is shown
};

std::unique_ptr<Player> player;

AudioFrames clockFrame(const Player& p)
{
    const std::chrono::duration<double> elapsed = SteadyClock::now() - p.startTime;
    return steadyAudioFrames(elapsed.count(), p.rate);
}


}

int BASS_Init(int, std::uint32_t freq, std::uint32_t, void*, const void*)
{
    player = std::make_unique<Player>();
    player->rate = static_cast<std::int32_t>(freq != 0 ? freq : OutputRate);
    player->limits = musicClockLimits(player->rate);
    player->aimLimits = frameAimLimits(player->rate);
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
    player->clock = startMusicClock(player->output != nullptr);
    return player->loaded ? 1 : 0;
}

std::uint64_t BASS_ChannelGetPosition(MusicHandle handle, std::uint32_t mode)
{
    if (!player || !player->playing || handle != expectedHandle(*player) || mode != BASS_POS_MUSIC_ORDER) {
        return NoPosition;
    }
    Player& p = *player;
    if (!p.loaded) {
        p.lastReadAt = clockFrame(p);
        const AudioFrames seen = aimAtSeen(p.aim, p.lastReadAt);
        return nominalPosition(static_cast<std::uint64_t>(seen), static_cast<std::uint32_t>(p.rate));
    }
    // A stalled device is still asked, so that it can take over again once it
    // plays: its query returns at once (within 2 ms from OpenAL Soft with its
    // server frozen; on Windows the audio engine's count is the last one its
    // stream thread published, and waveOut answered at once under Wine with
    // its server killed),
    // and a slower answer is ignored for its bracket. One that ran away is
    // asked no more.
    DeviceReading reading;
    reading.clockBefore = clockFrame(p);
    if (p.output && queriesDevice(p.clock)) {
        const DeviceCount count = readDeviceCount(*p.output);
        reading.played = count.played;
        reading.latency = count.latency;
    }
    reading.clockAfter = clockFrame(p);
    std::lock_guard<std::mutex> guard(p.feed.lock);
    const ModuleRenderer& renderer = p.feed.renderer;
    const AudioFrames songEnd = renderer.ended ? static_cast<AudioFrames>(renderer.renderedFrames) : NoSongEnd;
    const AudioFrames heard = advanceMusicClock(p.clock, reading, p.limits, songEnd);
    p.lastReadAt = reading.clockAfter;
    const auto seen = static_cast<std::uint64_t>(aimAtSeen(p.aim, heard));
    // Frames no device will ever play are rendered here to find their rows.
    // Those of a device that stalled are left for it: it may come back.
    if (!queriesDevice(p.clock)) {
        renderUntil(p.feed.renderer, seen + 1);
    }
    return heardPosition(p.heard, renderer, seen);
}

void musicFrameShown()
{
    if (!player || player->lastReadAt == NoCount) {
        return;
    }
    learnFramePath(player->aim, player->lastReadAt, clockFrame(*player), player->aimLimits);
    player->lastReadAt = NoCount;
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

double frameLeadSeconds()
{
    return player ? static_cast<double>(player->aim.lead) / player->rate : 0.0;
}

bool positionFollowsOutput()
{
    return player && player->playing && followsDevice(player->clock);
}
