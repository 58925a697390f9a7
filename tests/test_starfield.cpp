// The starfield's rules on star records, and its colour switch.

#include "effects/Starfield.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A star that has just come back at the left in view, at a great depth.
Particle returningStar()
{
    Particle star;
    star.x = -1800;
    star.y = 100;
    star.z = 899;
    star.color = sf::Color(255, 255, 255, 0);
    star.fadingIn = true;
    return star;
}

// One frame of a star without drawing it.
void stepStar(Particle& star)
{
    fadeStar(star);
    star.x += StarStep;
    settleStar(star);
}

}

// Each seed is replayed twice: once through createStarfield and once by hand, so the hand-written
// draws must follow the same order (x, y, the redraw of a zero x, the redraw of a zero y, then z)
// or the asserts fail.
TEST(Starfield, StartsDarkAtRandomPlacesWithinRangeAndRedrawsAZeroY)
{
    // Replays the draws by hand for several sequences, one of which yields a
    // zero y that has to be drawn again.
    bool sawZeroY = false;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        const Starfield field = createStarfield();
        const int afterStars = std::rand();
        std::srand(seed);
        for (int i = 0; i < StarCount; ++i) {
            const Particle& star = field.stars[static_cast<std::size_t>(i)];
            int x = std::rand() % 3200 - 2000;
            int y = std::rand() % 1800 - 900;
            while (x == 0) x = std::rand() % 3200 - 1600;
            // Checked before the redraw loop, which would otherwise hide the zero.
            sawZeroY = sawZeroY || y == 0;
            while (y == 0) y = std::rand() % 1800 - 900;
            const int z = std::rand() % 1000 - 100;
            ASSERT_EQ(x, star.x);
            ASSERT_EQ(y, star.y);
            ASSERT_EQ(z, star.z);
            // A zero x is drawn again from -1600..1599.
            ASSERT_TRUE(star.x >= -2000 && star.x <= 1599 && star.x != 0);
            ASSERT_TRUE(star.y >= -900 && star.y <= 899 && star.y != 0);
            ASSERT_TRUE(star.z >= -100 && star.z <= 899);
            ASSERT_FALSE(star.lit || star.fadingIn || star.fadingOut);
            ASSERT_EQ(0.0f, star.radius);
            ASSERT_EQ(sf::Color::White, star.color);
        }
        ASSERT_EQ(std::rand(), afterStars) << "the stars took more or fewer numbers than their draws";
        // The scene colours come in three groups of stars, 0 to 299, 300 to 599 and 600 to 799;
        // checking the first and last of each pins the group boundaries.
        EXPECT_EQ(sf::Color(180, 180, 255, 255), field.stars[0].sceneColor);
        EXPECT_EQ(sf::Color(180, 180, 255, 255), field.stars[299].sceneColor);
        EXPECT_EQ(sf::Color(100, 255, 100, 255), field.stars[300].sceneColor);
        EXPECT_EQ(sf::Color(100, 255, 100, 255), field.stars[599].sceneColor);
        EXPECT_EQ(sf::Color(255, 100, 100, 255), field.stars[600].sceneColor);
        EXPECT_EQ(sf::Color(255, 100, 100, 255), field.stars[799].sceneColor);
    }
    EXPECT_TRUE(sawZeroY) << "no sequence exercised the redraw of a zero y";
}

TEST(Starfield, FadeInTakes34Frames)
{
    Particle star = returningStar();
    std::vector<float> radii;
    std::vector<int> alphas;
    int frames = 0;
    // The 100-frame cap ends the loop if a star never lights.
    while (!star.lit && frames < 100) {
        stepStar(star);
        ++frames;
        radii.push_back(star.radius);
        alphas.push_back(star.color.a);
    }
    EXPECT_EQ(34, frames);
    EXPECT_FALSE(star.fadingIn);
    EXPECT_FLOAT_EQ(0.05f, radii[0]);
    EXPECT_LT(radii[14], 0.8f);
    EXPECT_EQ(0.8f, radii[15]);  // 16th frame: just over 0.8, clamped
    EXPECT_EQ(0, alphas[15]);
    // Frames 17 to 33 raise alpha by 15 each, from 15 to 255; frame 34 then sets lit and clears
    // fadingIn, giving 16 + 17 + 1 = 34.
    for (int k = 1; k <= 17; ++k) {
        EXPECT_EQ(15 * k, alphas[static_cast<std::size_t>(15 + k)]) << "frame " << 16 + k;
    }
    EXPECT_EQ(255, alphas[33]);
}

TEST(Starfield, FadeOutAlphaFallsBy7AndLandsOnZero)
{
    struct Case { sf::Uint8 from; std::vector<int> expected; };
    std::vector<int> fromFull;
    // From 255 in steps of 7: 248, 241, … 3 (36 values); the next step would go below zero, and
    // the expected list ends on 0 instead.
    for (int a = 248; a >= 3; a -= 7) fromFull.push_back(a);
    fromFull.push_back(0);
    const Case cases[] = {{255, fromFull}, {45, {38, 31, 24, 17, 10, 3, 0}}};
    for (const Case& c : cases) {
        Particle star = returningStar();
        star.fadingIn = false;
        star.fadingOut = true;
        star.lit = true;
        star.color.a = c.from;
        std::vector<int> got;
        while (star.fadingOut) {
            fadeStar(star);
            // The 0 is recorded while fadingOut is still set; the following call ends the fade and
            // clears lit.
            if (star.fadingOut) got.push_back(star.color.a);
        }
        EXPECT_EQ(c.expected, got) << "from " << int(c.from);
        EXPECT_FALSE(star.lit);
    }
}

TEST(Starfield, StarBackAtAPlaceOutOfViewLastsFiveFrames)
{
    Particle star = returningStar();
    star.y = -899;     // projects far above the view at depth 0
    star.z = 0;
    // A fixed seed makes the new place drawn on the reset repeatable.
    std::srand(7);
    int frames = 0;
    std::vector<float> radii;
    do {
        stepStar(star);
        ++frames;
        radii.push_back(star.radius);
    } while (!(star.fadingIn && star.radius == 0.0f) && frames < 20);
    EXPECT_EQ(5, frames);
    EXPECT_FLOAT_EQ(0.05f, radii[0]);
    EXPECT_NEAR(0.03f, radii[1], 1e-6);
    EXPECT_NEAR(0.01f, radii[2], 1e-6);
    EXPECT_EQ(0.0f, radii[3]);
    EXPECT_TRUE(star.x >= -1800 && star.x <= -1701);  // new numbers drawn
}

TEST(Starfield, RightHandLimitIs749)
{
    // At depth 0 star x 698 projects to 749 and x 700 to 750.
    struct Case { std::int32_t x, y; bool stays; };
    const Case cases[] = {{698, 100, true}, {700, 100, false}, {-1800, 100, true},  // no left-hand limit
                          {0, 599, true}, {0, 601, false}, {0, -598, true}, {0, -600, false}};
    for (const Case& c : cases) {
        Particle star = returningStar();
        star.fadingIn = false;
        star.lit = true;
        star.z = 0;
        star.x = c.x;
        star.y = c.y;
        // settleStar alone, with no fade or move, so the projected place decides: a lit star
        // outside the limits starts fadingOut.
        settleStar(star);
        EXPECT_EQ(c.stays, !star.fadingOut) << c.x << "," << c.y << " projects to " << projectStar(star).x << ","
                                            << projectStar(star).y;
    }
}

TEST(Starfield, SceneColoursFromTheFrameTheMainSceneStarts)
{
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(800, 600));
    Starfield field = createStarfield();
    DemoState state;
    stepStarfield(target, state, field);
    // After a step the shared circle's fill equals the last star's own colour.
    EXPECT_EQ(field.stars.back().color, field.starCircle.getFillColor());
    state.mainSceneStarted = true;
    stepStarfield(target, state, field);
    // (255, 100, 100) is the scene colour of stars 600 to 799, so from the first frame with
    // mainSceneStarted the stars are drawn in their scene colours.
    EXPECT_EQ(sf::Color(255, 100, 100, 255), field.starCircle.getFillColor());
}
