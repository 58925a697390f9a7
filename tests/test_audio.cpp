// The audio layer against a real OpenAL Soft: with its null output (played in
// real time, heard by nobody) and with no usable output at all. Which one a
// test process gets is set by ALSOFT_CONF before it starts.

#include "Assets.h"
#include "music/Bass.h"
#include "music/MusicPosition.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double RowSeconds = 15.0 / 242.0;  // speed 3 at tempo 121
// How early and how late row 16 (1 s in) may be reported, in seconds. Early
// has no excuse: a position taken from what was rendered rather than heard
// runs 0.14 s (three 2048-frame chunks) ahead, a clock too fast by 8 % (48000
// for 44100) 0.08 s. Late can be the machine, whose load delays the poll and
// the output's thread; a clock that stalls or runs at half speed is a second
// late.
constexpr double MostEarly = 0.040;
constexpr double MostLate = 0.250;

std::vector<unsigned char> readFixture(const char* name)
{
    std::ifstream in(std::string(FIXTURE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

MusicHandle startPlaying(const void* data, std::size_t size)
{
    BASS_Init(DefaultAudioDevice, OutputRate, 0, nullptr, nullptr);
    const MusicHandle handle = BASS_MusicLoad(1, data, 0, static_cast<std::uint32_t>(size), 0, 0);
    EXPECT_NE(0u, handle);
    EXPECT_NE(0, BASS_ChannelPlay(handle, 1));
    return handle;
}

MusicPosition query(MusicHandle handle)
{
    return static_cast<MusicPosition>(BASS_ChannelGetPosition(handle, BASS_POS_MUSIC_ORDER));
}

// Orders then rows, as the song plays them.
std::uint32_t songIndex(MusicPosition position)
{
    return static_cast<std::uint32_t>(musicOrder(position)) << 16 | musicRow(position);
}

// Polls until order 0 row 16 is reported and returns when that happened, in
// seconds after play; fails if the position ever goes backwards.
double secondsUntilRow16(MusicHandle handle, Clock::time_point start)
{
    MusicPosition last = 0;
    while (Clock::now() - start < std::chrono::seconds(3)) {
        const MusicPosition now = query(handle);
        EXPECT_GE(songIndex(now), songIndex(last)) << "position went backwards";
        last = now;
        if (musicOrder(now) == 0 && musicRow(now) >= 16) {
            return std::chrono::duration<double>(Clock::now() - start).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1.0;
}

void expectOnTime(double expected, double reached)
{
    EXPECT_GE(reached, expected - MostEarly);
    EXPECT_LE(reached, expected + MostLate);
}

void expectRealTime()
{
    const Clock::time_point start = Clock::now();
    const MusicHandle handle = startPlaying(ModuleData.data, ModuleData.size);
    const double reached = secondsUntilRow16(handle, start);
    std::printf("order 0 row 16 reported %.1f ms after play; it starts at %.1f ms\n", reached * 1000.0,
                16 * RowSeconds * 1000.0);
    expectOnTime(16 * RowSeconds, reached);
    BASS_Free();
}

}

TEST(AudioNullOutput, PositionFollowsWhatIsHeardInRealTime)
{
    expectRealTime();
}

TEST(AudioNullOutput, HoldsTheLastRowAfterTheSongEnds)
{
    const std::vector<unsigned char> song = readFixture("short.xm");  // two orders of 16 rows, 2 s
    const MusicHandle handle = startPlaying(song.data(), song.size());
    MusicPosition last = 0;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(3500)) {
        const MusicPosition now = query(handle);
        ASSERT_GE(songIndex(now), songIndex(last)) << "position went backwards";
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(1, musicOrder(last));
    EXPECT_EQ(15, musicRow(last));
    BASS_Free();
}

TEST(AudioNullOutput, UnknownHandleOrModeHasNoPosition)
{
    const MusicHandle handle = startPlaying(ModuleData.data, ModuleData.size);
    EXPECT_EQ(~std::uint64_t{0}, BASS_ChannelGetPosition(handle + 1, BASS_POS_MUSIC_ORDER));
    EXPECT_EQ(~std::uint64_t{0}, BASS_ChannelGetPosition(handle, 0));
    BASS_Free();
    const unsigned char notAModule[] = "not a module";
    BASS_Init(DefaultAudioDevice, OutputRate, 0, nullptr, nullptr);
    EXPECT_EQ(0u, BASS_MusicLoad(1, notAModule, 0, sizeof notAModule, 0, 0));
    BASS_Free();
}

TEST(AudioNullOutput, ModuleThatCannotBeLoadedStillKeepsTheTimelineInRealTime)
{
    const unsigned char notAModule[] = "not a module";
    const Clock::time_point start = Clock::now();
    BASS_Init(DefaultAudioDevice, OutputRate, 0, nullptr, nullptr);
    const MusicHandle handle = BASS_MusicLoad(1, notAModule, 0, sizeof notAModule, 0, 0);
    EXPECT_EQ(0u, handle);
    EXPECT_EQ(0, BASS_ChannelPlay(handle, 1));
    const double reached = secondsUntilRow16(handle, start);
    expectOnTime(16 * RowSeconds, reached);
    EXPECT_EQ(~std::uint64_t{0}, BASS_ChannelGetPosition(handle + 1, BASS_POS_MUSIC_ORDER));
    BASS_Free();
}

TEST(AudioNoOutput, ClockStillAdvancesInRealTimeAndNothingIsPrinted)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, BASS_Init(DefaultAudioDevice, OutputRate, 0, nullptr, nullptr));
    BASS_Free();
    expectRealTime();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Not one byte: no sound device is a normal case for the demo, and any
    // line the audio layer or OpenAL wrote would reach the user's terminal.
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ("", printed);
}
