#include "music/Bass.h"

#include "music/AudioOutput.h"
#include "music/ModuleFeed.h"
#include "music/PlaybackPosition.h"

#include <chrono>
#include <memory>

namespace {

// The music clock's limits, in seconds.
// Bluetooth and HDMI sinks take a second or more to wake; four seconds leaves
// room for the slow ones before the demo stops waiting for its sound.
constexpr double StartTimeoutSeconds = 4.0;
// Longer than a busy machine's underruns.
constexpr double StallTimeoutSeconds = 1.0;
// A count less its latency moves with the clock within a millisecond on
// OpenAL Soft over PulseAudio; a lost server's count gains whole seconds
// within a few readings.
constexpr double RunawayLeadSeconds = 0.25;
constexpr int RunawayReadings = 5;
// A latency that settles moves the count's lead by tens of milliseconds over
// seconds; a lost server's count gains ten times as fast as the clock or more.
constexpr double LeadDrift = 0.1;
// Querying a device takes microseconds: a wider bracket means the thread was
// pre-empted, and the count's moment is unknown.
constexpr double WidestBracketSeconds = 0.005;
// A stopped device's count still creeps on by its latency; more than this is
// playing again.
constexpr double ResumeSeconds = 0.1;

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
};

std::unique_ptr<Player> player;

AudioFrames clockFrame(const Player& p)
{
    const std::chrono::duration<double> elapsed = SteadyClock::now() - p.startTime;
    return steadyAudioFrames(elapsed.count(), p.rate);
}

MusicClockLimits limitsAt(std::int32_t rate)
{
    const auto frames = [rate](double seconds) { return steadyAudioFrames(seconds, rate); };
    return MusicClockLimits{frames(StartTimeoutSeconds), frames(StallTimeoutSeconds), frames(RunawayLeadSeconds),
                            RunawayReadings, LeadDrift, frames(WidestBracketSeconds), frames(ResumeSeconds)};
}

}

int BASS_Init(int, std::uint32_t freq, std::uint32_t, void*, const void*)
{
    player = std::make_unique<Player>();
    player->rate = static_cast<std::int32_t>(freq != 0 ? freq : OutputRate);
    player->limits = limitsAt(player->rate);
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
        return nominalPosition(static_cast<std::uint64_t>(clockFrame(p)), static_cast<std::uint32_t>(p.rate));
    }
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
    const auto heard = static_cast<std::uint64_t>(advanceMusicClock(p.clock, reading, p.limits, songEnd));
    // Frames no device will ever play are rendered here to find their rows.
    // Those of a device that stalled are left for it: it may come back.
    if (!queriesDevice(p.clock)) {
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
    return player && player->playing && followsDevice(player->clock);
}
