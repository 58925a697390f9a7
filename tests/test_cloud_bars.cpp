// The pyramid cloud's construction and the bars' state over the main scene.

#include "effects/BarsFrame.h"
#include "effects/PyramidCloud.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// Seeding, building the cloud, then drawing one more number gives the value that follows the
// cloud's last draw. Reseeding and drawing 4199 numbers must land on that same value, which proves
// the cloud took exactly that many. Those 4199 draws also replay its corner choices in order.
TEST(PyramidCloud, ChaosGameTakes4199NumbersAndStaysInsideThePyramid)
{
    const unsigned seed = 12345;
    std::srand(seed);
    const PyramidCloud cloud = createPyramidCloud();
    const int afterCloud = std::rand();
    std::srand(seed);
    std::vector<int> corners;
    // Each draw modulo 5 picks one of the five apexes, in the same order the cloud picked them.
    for (int i = 0; i < 4199; ++i) corners.push_back(std::rand() % 5);
    EXPECT_EQ(std::rand(), afterCloud) << "the cloud must take exactly 4199 numbers";

    // 4200 points are the fixed start at (-300, 200, -300) plus one point for each of the 4199
    // numbers.
    ASSERT_EQ(4200u, cloud.cloudPoints.size());
    const Particle& first = cloud.cloudPoints[0];
    EXPECT_EQ(-300, first.x);
    EXPECT_EQ(200, first.y);
    EXPECT_EQ(-300, first.z);
    bool sawNegativeOddSum = false;
    for (std::size_t i = 0; i + 1 < cloud.cloudPoints.size(); ++i) {
        const Particle& corner = cloud.pyramidApexes[static_cast<std::size_t>(corners[i])];
        const Particle& previous = cloud.cloudPoints[i];
        const Particle& next = cloud.cloudPoints[i + 1];
        const int sum = corner.x + previous.x;
        // Toward zero: the midpoint of -300 and 1 is -149, not -150.
        const int expectedX = sum < 0 ? -((-sum) / 2) : sum / 2;
        // This records that a negative odd sum actually occurred, so the toward-zero branch of
        // expectedX was really exercised.
        sawNegativeOddSum = sawNegativeOddSum || (sum < 0 && sum % 2 != 0);
        ASSERT_EQ(expectedX, next.x) << i + 1;
        // Plain integer division also truncates toward zero for y and z, so these two lines need
        // no special case.
        ASSERT_EQ((corner.y + previous.y) / 2, next.y) << i + 1;
        ASSERT_EQ((corner.z + previous.z) / 2, next.z) << i + 1;
        ASSERT_TRUE(next.x >= -300 && next.x <= 300 && next.z >= -300 && next.z <= 300) << i + 1;
        ASSERT_TRUE(next.y >= -500 && next.y <= 200) << i + 1;
    }
    EXPECT_TRUE(sawNegativeOddSum);
}

TEST(Bars, AlphaOffsetAndAmplitudeOverTheMainScene)
{
    // Each updateBars call is one frame. For example, frame 100 gives offset 100 and amplitude 1,
    // and frame 119 is the first to reach the cap of 20.
    DemoState state;
    std::vector<int> alphas;
    for (int frame = 1; frame <= 130; ++frame) {
        updateBars(state);
        alphas.push_back(state.barAlpha);
        if (frame < 100) {
            EXPECT_EQ(double(frame), state.barOffset) << frame;
            EXPECT_EQ(0, state.waveAmplitude) << frame;
        } else {
            EXPECT_EQ(100.0, state.barOffset) << frame;
            EXPECT_EQ(std::min(frame - 99, 20), state.waveAmplitude) << frame;
        }
    }
    // Alpha climbs 10 a frame, reaching 250 at frame 25, then holds at 255 from frame 26 (index
    // 25).
    for (int frame = 1; frame <= 25; ++frame) {
        EXPECT_EQ(10 * frame, alphas[static_cast<std::size_t>(frame - 1)]);
    }
    EXPECT_EQ(255, alphas[25]);
    EXPECT_EQ(255, alphas[26]);
    EXPECT_EQ(255, alphas.back());
    EXPECT_EQ(20, state.waveAmplitude);  // from the 119th frame on
}
