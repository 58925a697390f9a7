// demo-capture's pictures as they leave it: the video's colours, as a player
// that honours their tags shows them, and the window picture at 3840 x 2160.

#include "CaptureProgram.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A pixel whose channels lie far apart: where 4:2:0 and a wrong matrix show most.
bool stronglyColoured(sf::Color color)
{
    constexpr int StrongSpread = 128;   // levels between the largest and smallest channel
    const int most = std::max({color.r, color.g, color.b});
    const int least = std::min({color.r, color.g, color.b});
    return most - least >= StrongSpread;
}

// The shares of the window picture, from LogicalView.h and BarsFrame.h: side
// bands of an eighth of the width, the border 8 of the view's 800 x 600 units.
constexpr double BandShare = 0.125;
constexpr double BorderShareOfWidth = 0.75 * 8.0 / 800.0;
constexpr double BorderShareOfHeight = 8.0 / 600.0;

// The black side bands and the border's four strips where their shares of
// the picture put them, one pixel clear of each edge, across the picture's middle.
void expectBandsAndBorder(const sf::Image& image)
{
    const double width = image.getSize().x;
    const double height = image.getSize().y;
    const unsigned midY = image.getSize().y / 2;
    const unsigned midX = image.getSize().x / 2;
    const auto at = [](double share, double side, int nudge) { return static_cast<unsigned>(share * side + nudge); };
    for (const unsigned x : {0u, at(BandShare, width, -1), at(1 - BandShare, width, 1), image.getSize().x - 1}) {
        EXPECT_EQ(sf::Color::Black, image.getPixel(x, midY)) << "band at x " << x << " of " << width;
    }
    for (const unsigned x : {at(BandShare, width, 1), at(BandShare + BorderShareOfWidth, width, -1),
                             at(1 - BandShare - BorderShareOfWidth, width, 1), at(1 - BandShare, width, -1)}) {
        EXPECT_EQ(BorderColor, image.getPixel(x, midY)) << "border at x " << x << " of " << width;
    }
    for (const unsigned y : {0u, at(BorderShareOfHeight, height, -1), at(1 - BorderShareOfHeight, height, 1),
                             image.getSize().y - 1}) {
        EXPECT_EQ(BorderColor, image.getPixel(midX, y)) << "border at y " << y << " of " << height;
    }
}

}

TEST(CaptureVideo, ColoursHoldInAPlayerThatHonoursTheTags)
{
    // Frame 1500: the border, the rainbow scroller and the logo, the 21st
    // picture of the video, inside a group of pictures as in the whole
    // demo's. mpv converts as its tags say; the same frame's PNG is the truth.
    const std::string dir = scratchDir("colours");
    capture("--out '" + dir + "' --video '" + dir + "/video.mp4' --first 1480 --last 1520");
    const std::string decoded = dir + "/mpv";
    const std::string command = "mpv --no-config --really-quiet --vo=image --vo-image-format=png --vo-image-outdir='" +
                                decoded + "' --frames=21 --no-audio -- '" + dir + "/video.mp4' >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    sf::Image shown;
    ASSERT_TRUE(shown.loadFromFile(decoded + "/00000021.png"));
    const sf::Image picture = frameImage(dir, 1500);
    ASSERT_EQ(picture.getSize(), shown.getSize());

    const sf::Color border = shown.getPixel(960, 1075);
    ASSERT_EQ(BorderColor, picture.getPixel(960, 1075));
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(channel(BorderColor, c), channel(border, c), 1) << "border channel " << c;
    }
    std::array<double, 3> off{};
    int strong = 0;
    for (unsigned y = 0; y < picture.getSize().y; ++y) {
        for (unsigned x = 0; x < picture.getSize().x; ++x) {
            const sf::Color truth = picture.getPixel(x, y);
            if (stronglyColoured(truth)) {
                ++strong;
                for (int c = 0; c < 3; ++c) {
                    off[c] += std::abs(channel(truth, c) - channel(shown.getPixel(x, y), c));
                }
            }
        }
    }
    ASSERT_GT(strong, 50000);
    constexpr double MeanLevelsOff = 5.0;   // what 4:2:0 and the encoder cost such pixels, at most
    for (int c = 0; c < 3; ++c) {
        EXPECT_LE(off[c] / strong, MeanLevelsOff) << "channel " << c;
    }
}

TEST(CaptureSize, At3840x2160TheViewKeepsItsPlaceAndItsPicture)
{
    // Frame 800: border, bars, cloud, logo and scroller. The 4K frame, every
    // 2 x 2 block averaged, is close to the 1080p frame of the same moment;
    // what differs is where edges fall within pixels.
    const std::string large = scratchDir("size-2160");
    const std::string normal = scratchDir("size-1080");
    capture("--out '" + large + "' --size 3840x2160 --first 798 --last 800");
    capture("--out '" + normal + "' --first 800 --last 800");
    const sf::Image big = frameImage(large, 800);
    const sf::Image small = frameImage(normal, 800);
    ASSERT_EQ(sf::Vector2u(3840, 2160), big.getSize());
    ASSERT_EQ(sf::Vector2u(1920, 1080), small.getSize());
    expectBandsAndBorder(big);
    expectBandsAndBorder(small);

    // Over the pixels lit in either picture: 6.4 levels a channel here; the
    // same pictures one pixel apart are 16 levels apart.
    double off = 0.0;
    int lit = 0;
    for (unsigned y = 0; y < 1080; ++y) {
        for (unsigned x = 0; x < 1920; ++x) {
            double pixelOff = 0.0;
            bool shown = small.getPixel(x, y) != sf::Color::Black;
            for (int c = 0; c < 3; ++c) {
                const int sum = channel(big.getPixel(2 * x, 2 * y), c) + channel(big.getPixel(2 * x + 1, 2 * y), c) +
                                channel(big.getPixel(2 * x, 2 * y + 1), c) +
                                channel(big.getPixel(2 * x + 1, 2 * y + 1), c);
                pixelOff += std::abs(sum / 4.0 - channel(small.getPixel(x, y), c));
                shown = shown || sum > 0;
            }
            if (shown) {
                off += pixelOff;
                ++lit;
            }
        }
    }
    ASSERT_GT(lit, 1920 * 1080 / 20);
    constexpr double MeanLevelsOff = 10.0;   // per channel
    EXPECT_LE(off / (3.0 * lit), MeanLevelsOff);
}
