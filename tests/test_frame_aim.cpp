// The frame's aim on simulated frame loops: how far each picture is from the
// sound heard when it reaches the screen, through steady frames, a slow one,
// jitter under load, a stall and a machine that slows down or speeds up.

#include "music/FrameAim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr AudioFrames Rate = OutputRate;
constexpr double OneFrameMs = 1000.0 / FramesPerSecond;
constexpr double GapMs = 1.0;      // from a frame's display to the next frame's read: the events
constexpr int Frames = 300;

const FrameAimLimits Limits = frameAimLimits(static_cast<std::int32_t>(Rate));

AudioFrames frames(double ms)
{
    return static_cast<AudioFrames>(ms * Rate / 1000.0);
}

double milliseconds(AudioFrames frames)
{
    return 1000.0 * static_cast<double>(frames) / Rate;
}

// A small fixed pseudo-random sequence for the loaded machine.
double nextRandom(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
}

struct Case {
    const char* what;
    std::function<double(int, std::uint32_t&)> pathMs;   // frame i's time from its read to its display
    bool learns;            // false: nothing reports the frames shown (the capture's programs)
    // What must result, in ms: the median of the pictures' offsets from the
    // sound heard when they are seen (ahead positive) once the aim has
    // settled (from frame 30), how far ahead any picture may be, and how many
    // pictures after the first may be more than a millisecond behind.
    double settledOffsetMs;
    double mostAheadMs;
    std::size_t behindFrames;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

TEST(FrameAim, EachPictureShowsTheSoundHeardWhenItIsSeen)
{
    const auto constant = [](double ms) { return [ms](int, std::uint32_t&) { return ms; }; };
    const Case cases[] = {
        {"steady frames: software OpenGL at 1080p", constant(25.0), true, 0.0, 0.5, 0},
        {"a GPU at the window's cap: the display sleeps out the frame", constant(OneFrameMs), true, 0.0, 0.5, 0},
        // The picture before it stays up through it, too.
        {"one slow frame of 200 ms: only it and the one before are late",
         [](int i, std::uint32_t&) { return i == 100 ? 200.0 : 25.0; }, true, 0.0, 0.5, 2},
        // A quick frame's middle on screen comes up to half the frames'
        // spread early and a slow one's as late; the cap at the shortest path
        // plus a frame leans the aim a little late.
        {"jitter under load: frames of 20 to 60 ms",
         [](int, std::uint32_t& r) { return 20.0 + 40.0 * nextRandom(r); }, true, -6.0, 33.0, Frames},
        {"a stall: ten frames of half a second, then quick again",
         [](int i, std::uint32_t&) { return i >= 100 && i < 110 ? 500.0 : 25.0; }, true, 0.0, OneFrameMs + 0.5, 11},
        // Learnt once the quick frames have left the history: a quarter second.
        {"a machine that slows for good, from 25 to 60 ms",
         [](int i, std::uint32_t&) { return i < 100 ? 25.0 : 60.0; }, true, 0.0, 0.5, FrameAimHistory + 2},
        // Its first quick frame is aimed as a slow one; after it the aim
        // drops at once, and the picture holds until the sound catches up.
        {"a machine that speeds up, from 60 to 10 ms: the picture holds rather than going back",
         [](int i, std::uint32_t&) { return i < 100 ? 60.0 : 10.0; }, true, 0.0, 75.5, 0},
        // Late by the path and half a frame, as before the aim.
        {"no frame reported shown (the capture): the position stays the one heard at the read",
         constant(25.0), false, -38.0, -37.5, Frames},
    };
    for (const Case& c : cases) {
        FrameAim aim;
        std::uint32_t random = 1;
        AudioFrames t = 0;
        std::vector<AudioFrames> seenWith;
        std::vector<AudioFrames> shownAt;
        for (int i = 0; i < Frames; ++i) {
            const AudioFrames readAt = t;
            seenWith.push_back(aimAtSeen(aim, readAt));
            if (i < 2) {
                EXPECT_EQ(readAt, seenWith.back()) << c.what << ": nothing to aim by before two frames are shown";
            }
            ASSERT_TRUE(i == 0 || seenWith[i] >= seenWith[i - 1]) << c.what << ": went back at frame " << i;
            shownAt.push_back(readAt + frames(c.pathMs(i, random)));
            if (c.learns) {
                learnFramePath(aim, readAt, shownAt.back(), Limits);
            }
            t = shownAt.back() + frames(GapMs);
        }
        // Each picture against the sound heard in the middle of its time on
        // screen, from its display to the next one's.
        std::vector<double> settled;
        double mostAheadMs = -1e9;
        std::size_t behindFrames = 0;
        for (std::size_t i = 0; i + 1 < shownAt.size(); ++i) {
            const double offsetMs = milliseconds(seenWith[i] - (shownAt[i] + shownAt[i + 1]) / 2);
            if (i >= 30) {
                settled.push_back(offsetMs);
            }
            mostAheadMs = std::max(mostAheadMs, offsetMs);
            behindFrames += i >= 2 && offsetMs < -1.0 ? 1 : 0;
        }
        EXPECT_NEAR(c.settledOffsetMs, median(settled), 1.0) << c.what;
        EXPECT_LE(mostAheadMs, c.mostAheadMs) << c.what;
        EXPECT_LE(behindFrames, c.behindFrames) << c.what;
    }
}

TEST(FrameAim, NoPathLongerThanAQuarterSecondIsAimedBy)
{
    FrameAim aim;
    for (int i = 0; i < 40; ++i) {
        learnFramePath(aim, frames(1000.0 * i), frames(1000.0 * i + 900.0), Limits);
    }
    EXPECT_EQ(Limits.longestLead, aim.lead);
    EXPECT_NEAR(250.0, milliseconds(Limits.longestLead), 0.1);
}
