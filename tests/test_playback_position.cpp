// The heard position: sample-frame readings from a device's clock turned into
// order and row, never backwards, holding the last row after the song's end.

#include "Assets.h"
#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"
#include "music/PlaybackPosition.h"
#include "music/Timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Rate = OutputRate;
constexpr std::uint64_t BufferFrames = 1024;   // what a device's reading was seen to step back by

// Orders then rows, as the song plays them.
std::uint32_t songIndex(MusicPosition position)
{
    return static_cast<std::uint32_t>(musicOrder(position)) << 16 | musicRow(position);
}

}

TEST(HeardPosition, NeverMovesBackwardsAndHoldsTheLastRowPastTheEnd)
{
    // Two orders of 16 rows, 2 s in all.
    std::ifstream in(std::string(FIXTURE_DIR) + "/short.xm", std::ios::binary);
    const std::vector<unsigned char> song{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ModuleRenderer music;
    ASSERT_TRUE(openModule(music, song.data(), song.size(), Rate));
    renderUntil(music, 10 * Rate);
    ASSERT_TRUE(music.ended);
    const std::uint64_t end = music.renderedFrames;

    // A device's clock as it was seen: moving on by a third of a buffer at a
    // time, and every third reading a buffer behind the one before, so that
    // raw readings cross back over row starts again and again; then far past
    // the song's end, and back once more.
    std::vector<std::uint64_t> readings;
    for (std::uint64_t frame = BufferFrames, i = 0; frame < end + 2 * BufferFrames; frame += BufferFrames / 3, ++i) {
        readings.push_back(i % 3 == 2 ? frame - BufferFrames : frame);
    }
    readings.insert(readings.end(), {end + Rate, 100 * end, end - BufferFrames});

    HeardClock clock;
    std::uint64_t furthest = 0;
    MusicPosition last = 0;
    int rowsStepped = 0;
    for (const std::uint64_t reading : readings) {
        const MusicPosition heard = heardPosition(clock, music, reading);
        ASSERT_GE(songIndex(heard), songIndex(last)) << "went back at reading " << reading;
        furthest = std::max(furthest, reading);
        EXPECT_EQ(positionAtFrame(music, furthest), heard) << "reading " << reading;
        rowsStepped += heard != last ? 1 : 0;
        last = heard;
    }
    EXPECT_EQ(31, rowsStepped);   // every row of the song, each reached once
    EXPECT_EQ(1, musicOrder(last));
    EXPECT_EQ(15, musicRow(last));
}

TEST(HeardPosition, BeyondTheRenderedFramesTheRowsGoOnAtTheTunesTiming)
{
    // A device that stalled 10 s in has taken the tune that far; the clock
    // runs on without it to 20 s, then the device comes back and renders on.
    constexpr std::uint64_t Stalled = 10 * Rate;
    constexpr std::uint64_t Back = 20 * Rate;
    // The tune's fixed timing and the rows libopenmpt renders differ by up
    // to 21 ms by the song's end; more than this is a wrong row.
    constexpr std::uint64_t Tolerance = Rate / 40;
    ModuleRenderer device;
    ModuleRenderer whole;
    ASSERT_TRUE(openModule(device, ModuleData.data, ModuleData.size, Rate));
    ASSERT_TRUE(openModule(whole, ModuleData.data, ModuleData.size, Rate));
    renderUntil(device, Stalled);
    renderUntil(whole, 2 * Back);

    HeardClock clock;
    MusicPosition last = 0;
    for (std::uint64_t frame = Stalled - Rate; frame < 2 * Back; frame += SamplesPerFrame) {
        if (frame == Back) {
            renderUntil(device, 2 * Back);
        }
        const MusicPosition heard = heardPosition(clock, device, frame);
        ASSERT_GE(songIndex(heard), songIndex(last)) << "went back at frame " << frame;
        EXPECT_GE(songIndex(heard), songIndex(positionAtFrame(whole, frame - Tolerance))) << "frame " << frame;
        EXPECT_LE(songIndex(heard), songIndex(positionAtFrame(whole, frame + Tolerance))) << "frame " << frame;
        last = heard;
    }
}

TEST(NominalPosition, FollowsTheTunesTimingAndHoldsItsLastRow)
{
    // Order n starts 480/121 s * n after the start; row 62 of order 26 at
    // 12945/121 s: the sample frames just before and at those moments.
    struct Case { std::uint64_t frame; std::uint16_t order, row; };
    const Case cases[] = {
        {0, 0, 0}, {2733, 0, 0}, {2734, 0, 1},
        {349884, 1, 63}, {349885, 2, 0},          // the main scene's cue at 7.93 s
        {524826, 2, 63}, {524827, 3, 0},          // the scroller's at 11.90 s
        {4717971, 26, 61}, {4717972, 26, 62},     // the close cue at 106.98 s
        {4723438, 26, 63}, {4723439, 26, 63},     // the song's end at 107.11 s
        {100000000, 26, 63},
    };
    for (const Case& c : cases) {
        const MusicPosition position = nominalPosition(c.frame, Rate);
        EXPECT_EQ(c.order, musicOrder(position)) << "frame " << c.frame;
        EXPECT_EQ(c.row, musicRow(position)) << "frame " << c.frame;
    }
}

TEST(WrappingCounter, FollowsWrapsAndStepsBackOfA32BitDeviceCounter)
{
    // Readings of a counter that starts near its top, wraps, steps back by a
    // buffer, and moves on again.
    struct Step { std::uint32_t raw; std::int64_t value; };
    const Step steps[] = {
        {4294966000u, 4294966000}, {4294967000u, 4294967000},
        {200u, 4294967496},          // wrapped past 2^32
        {4294966472u, 4294966472},   // a step back of 1024 across the wrap
        {5000u, 4294972296},
    };
    WrappingCounter counter{4294966000u, 4294966000};
    for (const Step& s : steps) {
        EXPECT_EQ(s.value, followCounter(counter, s.raw)) << "raw " << s.raw;
    }
}
