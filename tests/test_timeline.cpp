// The cue tests and the cue update on music positions.

#include "app/DemoState.h"
#include "music/MusicPosition.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Timeline, CueTestsOnPositions)
{
    struct Case { std::uint16_t order, row; bool beat, finale, close; };
    const Case cases[] = {
        {0, 0, true, false, false},
        {0, 7, false, false, false},
        {2, 8, true, false, false},
        {3, 63, false, false, false},
        {24, 56, true, false, false},
        {25, 0, true, true, false},
        {26, 61, false, true, false},
        {26, 62, false, true, true},
        {26, 63, false, true, true},    // later rows close too: a slow frame can step over 62
        {27, 0, true, true, true},
        {0xFFFF, 0xFFFF, false, true, true},
        {24, 62, false, false, false},  // row 62 closes only at order 26
        {62, 26, false, true, true},    // order and row are not swapped
    };
    for (const Case& c : cases) {
        const MusicPosition position = makeMusicPosition(c.order, c.row);
        EXPECT_EQ(c.order, position & 0xFFFF);
        EXPECT_EQ(c.row, position >> 16);
        EXPECT_EQ(c.beat, isBeatRow(position)) << c.order << "/" << c.row;
        EXPECT_EQ(c.finale, isFinaleOrder(position)) << c.order << "/" << c.row;
        EXPECT_EQ(c.close, isCloseCue(position)) << c.order << "/" << c.row;
    }
}

TEST(Timeline, CueFlagsRiseAtTheirOrdersAndStayRaised)
{
    struct Step { std::uint16_t order, row; bool mainScene, scroller; };
    const std::vector<Step> steps = {
        {0, 0, false, false}, {1, 63, false, false},
        {3, 0, false, true},    // the scroller's cue alone raises only its own flag
        {2, 0, true, true},     // (order 3 before order 2 does not happen in the song)
        {4, 0, true, true}, {25, 10, true, true}, {0, 0, true, true},
    };
    DemoState state;
    for (const Step& s : steps) {
        updateCues(state, makeMusicPosition(s.order, s.row));
        EXPECT_EQ(makeMusicPosition(s.order, s.row), state.musicPosition);
        EXPECT_EQ(s.mainScene, state.mainSceneStarted) << s.order << "/" << s.row;
        EXPECT_EQ(s.scroller, state.scrollerStarted) << s.order << "/" << s.row;
    }
}

TEST(Timeline, FramesSampledTooSlowlyStillCloseAfterRow62)
{
    // About 14 frames a second: rows 58, 61 and then 63; row 62 is never sampled.
    const std::uint16_t sampledRows[] = {52, 55, 58, 61, 63};
    int closedAt = -1;
    for (const std::uint16_t row : sampledRows) {
        if (closedAt < 0 && isCloseCue(makeMusicPosition(26, row))) {
            closedAt = row;
        }
    }
    EXPECT_EQ(63, closedAt);
}
