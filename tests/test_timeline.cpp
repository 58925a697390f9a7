// The cue tests and the cue update on music positions.

#include "app/DemoState.h"
#include "music/MusicPosition.h"

#include <gtest/gtest.h>

#include <string>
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

TEST(Timeline, CuesAreDecidedOnceAFrameFromThePosition)
{
    // The two flags rise at their orders and stay raised; the finale and the
    // close cue hold for the frame whose position calls for them.
    struct Step { std::uint16_t order, row; bool mainScene, scroller, finale, close; };
    const std::vector<Step> steps = {
        {0, 0, false, false, false, false}, {1, 63, false, false, false, false},
        {2, 0, true, false, false, false}, {2, 63, true, false, false, false},
        {3, 0, true, true, false, false},
        {4, 0, true, true, false, false}, {24, 63, true, true, false, false},
        {25, 10, true, true, true, false}, {26, 61, true, true, true, false},
        {26, 62, true, true, true, true}, {26, 63, true, true, true, true},
        {0, 0, true, true, false, false},
    };
    DemoState state;
    for (const Step& s : steps) {
        updateCues(state, makeMusicPosition(s.order, s.row));
        const std::string at = std::to_string(s.order) + "/" + std::to_string(s.row);
        EXPECT_EQ(makeMusicPosition(s.order, s.row), state.musicPosition) << at;
        EXPECT_EQ(s.mainScene, state.mainSceneStarted) << at;
        EXPECT_EQ(s.scroller, state.scrollerStarted) << at;
        EXPECT_EQ(s.finale, state.finaleRunning) << at;
        EXPECT_EQ(s.close, state.closeCue) << at;
    }
}

TEST(Timeline, SceneCuesRiseInTheFirstFrameAtOrAfterTheirOrders)
{
    // The orders frames read, in turn; a frame held up for seconds (a
    // machine swapping, a laptop suspended, a debugger) steps over whole
    // orders. The frame in which each flag must first be raised.
    struct Case { const char* what; std::vector<std::uint16_t> orders; std::size_t mainAt, scrollerAt; };
    const Case cases[] = {
        {"every order seen", {0, 1, 2, 2, 3, 4}, 2, 4},
        {"a stall from order 1 over 2 into 3", {0, 1, 3, 4}, 2, 2},
        {"a stall from order 2 over 3", {1, 2, 4, 5}, 1, 2},
        {"a stall from order 1 to 5", {1, 5, 6}, 1, 1},
        {"a stall from the opening into the finale", {0, 25, 26}, 1, 1},
    };
    for (const Case& c : cases) {
        DemoState state;
        for (std::size_t frame = 0; frame < c.orders.size(); ++frame) {
            updateCues(state, makeMusicPosition(c.orders[frame], 0));
            EXPECT_EQ(frame >= c.mainAt, state.mainSceneStarted) << c.what << ", frame " << frame;
            EXPECT_EQ(frame >= c.scrollerAt, state.scrollerStarted) << c.what << ", frame " << frame;
        }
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
