// The music clock's logic on simulated devices: what the picture shows
// against what the listener hears, through a late start, hiccups, lost
// devices, bad readings and a loaded machine.

#include "music/MusicClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr AudioFrames Rate = OutputRate;
constexpr double Never = 1e9;
constexpr double Forever = 1e9;
constexpr double Latency = 0.070;        // what OpenAL Soft reports on a PulseAudio sink
constexpr double LateBracket = 0.3;      // the clock read this long after the count: the thread was pre-empted
constexpr double WildLead = 10.0;        // how far ahead a glitch puts one count
constexpr AudioFrames BufferFrames = 2048;  // how far a reading of SFML's stream can fall short

const MusicClockLimits Limits = musicClockLimits(Rate);

AudioFrames frames(double seconds)
{
    return static_cast<AudioFrames>(seconds * Rate);
}

double milliseconds(AudioFrames frames)
{
    return 1000.0 * static_cast<double>(frames) / Rate;
}

// A device, a listener and a machine. From `faultAt` on, for `faultLasts`,
// the count moves at `faultSpeed` times the clock (0: it stands still; 100:
// it counts buffers as played as fast as they come), or the query fails.
struct Case {
    const char* what;
    double startsAt;        // the device plays its first frame after this long
    double faultAt;
    double faultLasts;
    double faultSpeed;
    bool queryFails;
    bool soundLost;         // nothing is heard after the fault: the picture is measured against the song's timeline
    double lateReadingAt;   // one reading whose clock is read LateBracket after the count
    double wildReadingAt;   // one reading whose count is far ahead: a device's glitch
    bool underLoad;         // readings 5 to 50 ms apart, brackets up to 3 ms, a count a buffer short now and then
    double songEndsAt;      // the song has all been played then
    // What must result: the picture minus the sound at the end, the most the
    // picture is ever ahead of it and behind it (all in ms), and where the
    // clock stands at the end.
    double offsetMs;
    double mostAheadMs;
    double mostBehindMs;
    ClockSource source;
};

// The frame the listener hears at clock frame `t`; after the fault of a
// device that is lost, the frame the song would have reached.
AudioFrames soundAt(const Case& c, AudioFrames t)
{
    const AudioFrames song = t - frames(c.startsAt);
    const AudioFrames faultAt = frames(c.faultAt);
    if (song <= 0) {
        return 0;
    }
    if (t < faultAt || c.soundLost) {
        return song;
    }
    const AudioFrames lasts = frames(c.faultLasts);
    return t < faultAt + lasts ? faultAt - frames(c.startsAt) : song - lasts;
}

// The device's count of frames played at clock frame `t`: the sound heard,
// plus the latency still to come.
AudioFrames playedAt(const Case& c, AudioFrames t)
{
    const AudioFrames faultAt = frames(c.faultAt);
    AudioFrames heard = t - frames(c.startsAt);
    if (t >= faultAt && !c.soundLost) {
        heard = soundAt(c, t);
    } else if (t >= faultAt) {
        const auto since = static_cast<double>(std::min(t, faultAt + frames(c.faultLasts)) - faultAt);
        heard = faultAt - frames(c.startsAt) + static_cast<AudioFrames>(since * c.faultSpeed);
    }
    const AudioFrames played = std::max<AudioFrames>(0, heard + frames(Latency));
    return std::min(played, frames(c.songEndsAt) + frames(Latency));
}

// A small fixed pseudo-random sequence for the loaded machine.
std::uint32_t nextRandom(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}

TEST(MusicClock, ThePictureKeepsToTheSoundThroughFaultsAndLoad)
{
    constexpr double Run = 12.0;
    const Case cases[] = {
        //  starts  fault  lasts    speed fails  lost   late   wild   load   ends   offset ahead  behind
        {"a late start: a sink that wakes in 1.2 s",
            1.2,    Never, 0,       0,    false, false, Never, Never, false, Never, 0,     0,     0,     ClockSource::Device},
        {"a sink that wakes in 6 s, after the start timeout",
            6.0,    Never, 0,       0,    false, false, Never, Never, false, Never, 0,     1983,  0,     ClockSource::Device},
        {"a pause of 1.5 s at 2 s, then playback",
            0,      2.0,   1.5,     0,    false, false, Never, Never, false, Never, 0,     483,   0,     ClockSource::Device},
        {"an underrun of 0.5 s at 2 s",
            0,      2.0,   0.5,     0,    false, false, Never, Never, false, Never, 0,     0,     0,     ClockSource::Device},
        {"a frozen device: the server stopped at 2 s",
            0,      2.0,   Forever, 0,    false, true,  Never, Never, false, Never, -1017, 0,     1017,  ClockSource::SteadyClock},
        {"a killed device: no answer from 2 s",
            0,      2.0,   Forever, 0,    true,  true,  Never, Never, false, Never, 0,     0,     0,     ClockSource::SteadyClock},
        {"a runaway count: buffers counted as fast as they come",
            0,      2.0,   Forever, 100,  false, true,  Never, Never, false, Never, 0,     0,     0,     ClockSource::SteadyClockOnly},
        {"a count running at twice the speed",
            0,      2.0,   Forever, 2,    false, true,  Never, Never, false, Never, 267,   267,   0,     ClockSource::SteadyClockOnly},
        {"one late reading: the clock read 0.3 s after the count",
            0,      Never, 0,       0,    false, false, 2.0,   Never, false, Never, 0,     0,     0,     ClockSource::Device},
        {"one wild reading: a count 10 s ahead once",
            0,      Never, 0,       0,    false, false, Never, 2.0,   false, Never, 0,     0,     0,     ClockSource::Device},
        {"normal jitter under load: a count a buffer short now and then holds the picture for a frame",
            0,      Never, 0,       0,    false, false, Never, Never, true,  Never, 0,     0,     47,    ClockSource::Device},
        {"a count that stops at the song's end, 3 s in",
            0,      Never, 0,       0,    false, false, Never, Never, false, 3.0,   0,     0,     0,     ClockSource::Device},
    };
    // How far the figures may be off: a video frame's worth of readings where
    // a fault is caught, a few audio frames elsewhere.
    constexpr double SlackMs = 17.0;
    for (const Case& c : cases) {
        MusicClock clock = startMusicClock(true);
        std::uint32_t random = 1;
        AudioFrames picture = 0;
        double mostAheadMs = -std::numeric_limits<double>::infinity();
        double mostBehindMs = -std::numeric_limits<double>::infinity();
        double offsetMs = 0.0;
        bool lateReadingDone = false;
        bool wildReadingDone = false;
        for (AudioFrames t = 0; t < frames(Run);) {
            DeviceReading reading;
            reading.clockBefore = t;
            AudioFrames queriedAt = t;
            if (c.underLoad) {
                reading.clockAfter = t + static_cast<AudioFrames>(nextRandom(random) % frames(0.003));
                queriedAt = t + (reading.clockAfter - t) / 2;
            } else if (!lateReadingDone && t >= frames(c.lateReadingAt)) {
                reading.clockAfter = t + frames(LateBracket);
                lateReadingDone = true;
            } else {
                reading.clockAfter = t;
            }
            const bool failed = c.queryFails && queriedAt >= frames(c.faultAt);
            if (!failed) {
                reading.played = playedAt(c, queriedAt);
                reading.latency = frames(Latency);
                if (c.underLoad && nextRandom(random) % 20 == 0) {
                    reading.played -= BufferFrames;
                }
                if (!wildReadingDone && queriedAt >= frames(c.wildReadingAt)) {
                    reading.played += frames(WildLead);
                    wildReadingDone = true;
                }
            }
            const AudioFrames songEnd = t >= frames(c.songEndsAt) ? frames(c.songEndsAt) + frames(Latency) : NoSongEnd;
            const AudioFrames shown = advanceMusicClock(clock, reading, Limits, songEnd);
            ASSERT_GE(shown, picture) << c.what << ": went back at " << milliseconds(t) << " ms";
            picture = shown;
            t = reading.clockAfter;
            offsetMs = milliseconds(picture - soundAt(c, std::min(t, frames(c.songEndsAt))));
            mostAheadMs = std::max(mostAheadMs, offsetMs);
            mostBehindMs = std::max(mostBehindMs, -offsetMs);
            t += c.underLoad ? frames(0.005) + static_cast<AudioFrames>(nextRandom(random) % frames(0.045))
                             : static_cast<AudioFrames>(SamplesPerFrame);
        }
        EXPECT_NEAR(c.offsetMs, offsetMs, SlackMs) << c.what;
        EXPECT_LE(mostAheadMs, c.mostAheadMs + SlackMs) << c.what;
        EXPECT_LE(mostBehindMs, c.mostBehindMs + SlackMs) << c.what;
        EXPECT_EQ(c.source, clock.source) << c.what;
    }
}

TEST(MusicClock, WithoutADeviceTheSteadyClockLeadsFromTheStart)
{
    MusicClock clock = startMusicClock(false);
    EXPECT_FALSE(queriesDevice(clock));
    DeviceReading reading;
    reading.clockBefore = reading.clockAfter = frames(2.5);
    EXPECT_EQ(frames(2.5), advanceMusicClock(clock, reading, Limits, NoSongEnd));
}

TEST(MusicClock, TheCaptureShowsEachPictureAFrameOfVideoApart)
{
    EXPECT_EQ(0, capturedAudioFrame(1));
    EXPECT_EQ(static_cast<AudioFrames>(SamplesPerFrame), capturedAudioFrame(2));
    EXPECT_EQ(static_cast<AudioFrames>(Rate), capturedAudioFrame(FramesPerSecond + 1));
}
