// The heard position: sample-frame readings from a device's clock turned into
// order and row, never backwards, holding the last row after the song's end.

#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"
#include "music/PlaybackPosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Rate = 44100;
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
