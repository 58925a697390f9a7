// The projection and colour helpers, against worked values.

#include "effects/Helpers.h"

#include <gtest/gtest.h>

TEST(Helpers, Projections)
{
    struct Case { const char* what; sf::Vector2i got, expected; };
    // Points on the axis land on the same spot at every depth, and off-axis values are truncated
    // toward zero, so -885.7 becomes -885 rather than -886.
    const Case cases[] = {
        {"star on the axis, near", projectStar(particleAt(0, 0, -100)), {400, 300}},
        {"star on the axis, far", projectStar(particleAt(0, 0, 899)), {400, 300}},
        {"star on the axis, middle", projectStar(particleAt(0, 0, 371)), {400, 300}},
        {"truncation toward zero, -885.7", projectStar(particleAt(-1800, 0, -100)), {-885, 300}},
        {"denominators 812 and 612", projectStar(particleAt(1199, 899, 5)), {990, 740}},
        {"back at the left, far", projectStar(particleAt(-1800, 0, 899)), {156, 300}},
        {"apex 0", projectCloudPoint(particleAt(-300, 200, -300)), {60, 97}},
        {"apex 1", projectCloudPoint(particleAt(300, 200, -300)), {240, 97}},
        {"apex 2", projectCloudPoint(particleAt(300, 200, 300)), {190, 73}},
        {"apex 3", projectCloudPoint(particleAt(-300, 200, 300)), {109, 73}},
        {"apex 4", projectCloudPoint(particleAt(0, -500, 0)), {150, 11}},
        {"cloud centre", projectCloudPoint(particleAt(0, 0, 0)), {150, 60}},
    };
    // Each case is checked on its own, so one wrong projection does not hide the others.
    for (const Case& c : cases) {
        // The label names the failing case.
        EXPECT_EQ(c.expected, c.got) << c.what;
    }
}

TEST(Helpers, RotateAboutY)
{
    // A zero angle must return the integer coordinates unchanged, with no drift from rounding.
    const Particle unturned = rotateAboutY(particleAt(-300, 200, -300), 0.0);
    EXPECT_EQ(-300, unturned.x);
    EXPECT_EQ(200, unturned.y);
    EXPECT_EQ(-300, unturned.z);
    // The colour comes through the rotation as black.
    EXPECT_EQ(sf::Color::Black, unturned.color);
    // A quarter turn: x' = z, z' = -x, both truncated toward zero.
    const Particle quarter = rotateAboutY(particleAt(100, 7, 50), 3.141592653589793 / 2);
    EXPECT_EQ(50, quarter.x);
    EXPECT_EQ(7, quarter.y);
    EXPECT_EQ(-100, quarter.z);
    // 0.1 rad: 100 cos + 0 = 99.50 -> 99; -(100 sin) = -9.98 -> -9 (not -10).
    const Particle small = rotateAboutY(particleAt(100, 0, 0), 0.1);
    EXPECT_EQ(99, small.x);
    EXPECT_EQ(-9, small.z);
}

TEST(Helpers, HueToColour)
{
    struct Case { int hue; float s, v; sf::Color expected; };
    // Hues wrap modulo 360, negatives included: -30 and -390 match 330, 725 matches 5, and 360
    // matches 0.
    const Case cases[] = {
        {0, 0.7f, 1.0f, {255, 76, 76, 255}},
        {120, 0.7f, 1.0f, {76, 255, 76, 255}},
        {240, 0.7f, 1.0f, {76, 76, 255, 255}},
        {30, 0.7f, 1.0f, {255, 165, 76, 255}},
        {-30, 0.7f, 1.0f, hsvToColor(330, 0.7f, 1.0f)},
        {-390, 0.7f, 1.0f, hsvToColor(330, 0.7f, 1.0f)},
        {725, 0.7f, 1.0f, hsvToColor(5, 0.7f, 1.0f)},
        {360, 0.7f, 1.0f, {255, 76, 76, 255}},
        {45, 1.5f, -0.2f, {0, 0, 0, 255}},
        {200, 0.0f, 0.5f, {127, 127, 127, 255}},
        {330, 0.7f, 1.0f, {255, 76, 165, 255}},
    };
    for (const Case& c : cases) {
        const sf::Color got = hsvToColor(c.hue, c.s, c.v);
        // The channels are printed as ints so that a failure shows numbers rather than raw chars.
        EXPECT_EQ(c.expected, got) << "hue " << c.hue << ": " << int(got.r) << "," << int(got.g) << ","
                                   << int(got.b) << "," << int(got.a);
    }
}

TEST(Helpers, GlyphPosition)
{
    EXPECT_EQ(sf::Vector2f(800.0f, 538.0f), glyphPosition(0, 0));
    // The next glyph sits 20 units to the right, and the sway moves its height slightly.
    EXPECT_EQ(sf::Vector2f(820.0f, 537.7265625f), glyphPosition(1, 0));
    // Each phase step moves the line 4 units left, beside the sway.
    const sf::Vector2f a = glyphPosition(10, 100);
    const sf::Vector2f b = glyphPosition(11, 100);
    // Spacing between neighbours stays 20 at any phase, so the shift and sway never change it.
    EXPECT_FLOAT_EQ(20.0f, b.x - a.x);
}
