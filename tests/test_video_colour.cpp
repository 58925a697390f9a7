// The video's colour conversion (VideoColour.h) on small pictures: flat
// colours against the BT.709 equations, odd sides, and lines that pin where
// the chroma samples sit and which way round the rows come.

#include "capture/VideoColour.h"

#include <SFML/Graphics/Color.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

const sf::Color BorderColor(0, 150, 255);
constexpr int LumaBlack = 16;
constexpr int LumaWhite = 235;
constexpr int ChromaNeutral = 128;

// A picture converted, with its planes' samples by position.
struct Converted {
    unsigned width;
    unsigned height;
    unsigned chromaWidth;
    unsigned chromaHeight;
    std::vector<std::uint8_t> yuv;

    int y(unsigned x, unsigned row) const { return yuv[std::size_t(row) * width + x]; }
    int cb(unsigned i, unsigned j) const { return yuv[std::size_t(width) * height + std::size_t(j) * chromaWidth + i]; }
    int cr(unsigned i, unsigned j) const
    {
        return yuv[std::size_t(width) * height + std::size_t(chromaWidth) * chromaHeight + std::size_t(j) * chromaWidth + i];
    }
};

// The picture whose pixel (x, y), y from the top, is colourAt(x, y), handed
// over bottom row first as OpenGL reads it back, and converted.
Converted convert(unsigned width, unsigned height, const std::function<sf::Color(unsigned, unsigned)>& colourAt)
{
    std::vector<std::uint8_t> rgba;
    for (unsigned row = height; row-- > 0;) {
        for (unsigned x = 0; x < width; ++x) {
            const sf::Color c = colourAt(x, row);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        }
    }
    Converted converted{width, height, (width + 1) / 2, (height + 1) / 2, {}};
    converted.yuv.assign(i420Bytes(width, height), 0);
    rgbaToI420(rgba.data(), width, height, RowOrder::BottomUp, converted.yuv.data());
    return converted;
}

Converted flat(unsigned width, unsigned height, sf::Color colour)
{
    return convert(width, height, [&](unsigned, unsigned) { return colour; });
}

}

TEST(CaptureVideo, ColoursConvertWithTheBt709MatrixInLimitedRange)
{
    // Flat pictures of one colour each: Y', Cb and Cr from the BT.709
    // equations, rounded.
    struct Case {
        sf::Color color;
        int y, cb, cr;
    };
    const Case cases[] = {{sf::Color::Black, 16, 128, 128},   {sf::Color::White, 235, 128, 128},
                          {BorderColor, 124, 189, 58},       {sf::Color(255, 0, 0), 63, 102, 240},
                          {sf::Color(0, 255, 0), 173, 42, 26}, {sf::Color(0, 0, 255), 32, 240, 118}};
    constexpr unsigned Width = 16;
    constexpr unsigned Height = 8;
    constexpr std::size_t Chroma = (Width / 2) * (Height / 2);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgba;
        for (unsigned i = 0; i < Width * Height; ++i) {
            rgba.insert(rgba.end(), {c.color.r, c.color.g, c.color.b, 255});
        }
        std::vector<std::uint8_t> yuv(i420Bytes(Width, Height));
        ASSERT_EQ(Width * Height + 2 * Chroma, yuv.size());
        rgbaToI420(rgba.data(), Width, Height, RowOrder::BottomUp, yuv.data());
        const auto plane = [&](std::size_t from, std::size_t count) {
            return std::vector<int>(yuv.begin() + static_cast<long>(from), yuv.begin() + static_cast<long>(from + count));
        };
        const std::string colour = std::to_string(c.color.r) + "," + std::to_string(c.color.g) + "," +
                                   std::to_string(c.color.b);
        EXPECT_EQ(std::vector<int>(Width * Height, c.y), plane(0, Width * Height)) << colour;
        EXPECT_EQ(std::vector<int>(Chroma, c.cb), plane(Width * Height, Chroma)) << colour;
        EXPECT_EQ(std::vector<int>(Chroma, c.cr), plane(Width * Height + Chroma, Chroma)) << colour;
    }

    // Rows read back from the bottom up come out top row first.
    std::vector<std::uint8_t> rgba(Width * Height * 4, 0);
    std::fill(rgba.begin(), rgba.begin() + Width * 4, 255);   // the picture's bottom row, white
    std::vector<std::uint8_t> yuv(i420Bytes(Width, Height));
    rgbaToI420(rgba.data(), Width, Height, RowOrder::BottomUp, yuv.data());
    EXPECT_EQ(16, yuv[0]);
    EXPECT_EQ(235, yuv[(Height - 1) * Width]);
}

TEST(CaptureVideo, OddSidesConvertEveryRowAndColumn)
{
    // As ffmpeg lays out 4:2:0: the chroma planes round half a side up.
    // Flat, every sample is the colour's, the last chroma column and row too;
    // the last luma row and column are converted like any other.
    const sf::Color white = sf::Color::White;
    struct Size {
        unsigned width, height;
    };
    for (const Size sides : {Size{5, 3}, Size{3, 5}, Size{7, 2}, Size{2, 7}, Size{1, 1}}) {
        const unsigned width = sides.width;
        const unsigned height = sides.height;
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const Converted border = flat(width, height, BorderColor);
        ASSERT_EQ(std::size_t(width) * height + 2 * std::size_t((width + 1) / 2) * ((height + 1) / 2),
                  border.yuv.size())
            << size;
        for (unsigned j = 0; j < border.chromaHeight; ++j) {
            for (unsigned i = 0; i < border.chromaWidth; ++i) {
                EXPECT_EQ(189, border.cb(i, j)) << size << " chroma " << i << "," << j;
                EXPECT_EQ(58, border.cr(i, j)) << size << " chroma " << i << "," << j;
            }
        }
        const Converted edged = convert(width, height, [&](unsigned x, unsigned y) {
            return x == width - 1 || y == height - 1 ? white : sf::Color::Black;
        });
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                const bool lit = x == width - 1 || y == height - 1;
                EXPECT_EQ(lit ? LumaWhite : LumaBlack, edged.y(x, y)) << size << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(CaptureVideo, ChromaSitsAsH264AssumesAndRowsComeTopFirst)
{
    // One-pixel lines on black. H.264 without a chroma location sites chroma
    // on the even columns and midway between each pair of rows; the filters
    // are symmetric about those sites, so a line's chroma spreads evenly to
    // both sides of where it sits, and reaches no further than the filters.
    // The colour is mild, so that no sample clips.
    const sf::Color colour(40, 90, 150);
    const Converted reference = flat(2, 2, colour);
    const int cb = reference.cb(0, 0);
    const int cr = reference.cr(0, 0);
    ASSERT_NE(ChromaNeutral, cb);
    ASSERT_NE(ChromaNeutral, cr);
    constexpr unsigned Width = 32;
    constexpr unsigned Height = 16;

    // A vertical line on an even column, 16: chroma column 8 sits on it and
    // has its colour; 7 and 9 alike; 6 and 10 untouched.
    const Converted even = convert(Width, Height, [&](unsigned x, unsigned) { return x == 16 ? colour : sf::Color::Black; });
    // On an odd column, 17: it lies between chroma columns 8 and 9, which
    // are alike and tinted; 7 and 10 untouched.
    const Converted odd = convert(Width, Height, [&](unsigned x, unsigned) { return x == 17 ? colour : sf::Color::Black; });
    for (unsigned j = 0; j < Height / 2; ++j) {
        EXPECT_NEAR(cb, even.cb(8, j), 1) << "row " << j;
        EXPECT_NEAR(cr, even.cr(8, j), 1) << "row " << j;
        EXPECT_EQ(even.cb(7, j), even.cb(9, j)) << "row " << j;
        EXPECT_EQ(even.cr(7, j), even.cr(9, j)) << "row " << j;
        EXPECT_NE(ChromaNeutral, even.cb(7, j)) << "row " << j;
        EXPECT_EQ(ChromaNeutral, even.cb(6, j)) << "row " << j;
        EXPECT_EQ(ChromaNeutral, even.cb(10, j)) << "row " << j;

        EXPECT_EQ(odd.cb(8, j), odd.cb(9, j)) << "row " << j;
        EXPECT_EQ(odd.cr(8, j), odd.cr(9, j)) << "row " << j;
        EXPECT_NE(ChromaNeutral, odd.cb(8, j)) << "row " << j;
        EXPECT_EQ(ChromaNeutral, odd.cb(7, j)) << "row " << j;
        EXPECT_EQ(ChromaNeutral, odd.cb(10, j)) << "row " << j;
    }

    // A horizontal line on rows 6 and 7 from the top, handed over bottom row
    // first: luma rows 6 and 7 carry it; chroma row 3, sited between them,
    // has the strongest tint, in the colour's direction; rows 2 and 4 alike;
    // rows 0, 1 and 5 to 7 untouched.
    const Converted across = convert(Width, Height, [&](unsigned, unsigned y) {
        return y == 6 || y == 7 ? colour : sf::Color::Black;
    });
    const int lineLuma = reference.y(0, 0);
    for (unsigned y = 0; y < Height; ++y) {
        EXPECT_EQ(y == 6 || y == 7 ? lineLuma : LumaBlack, across.y(0, y)) << "luma row " << y;
    }
    const auto tint = [&](unsigned j) { return across.cb(4, j) - ChromaNeutral; };
    EXPECT_GT(tint(3) * (cb - ChromaNeutral), 0);
    EXPECT_GT(std::abs(tint(3)), std::abs(tint(2)));
    EXPECT_EQ(across.cb(4, 2), across.cb(4, 4));
    EXPECT_EQ(across.cr(4, 2), across.cr(4, 4));
    EXPECT_NE(0, tint(2));
    for (const unsigned j : {0u, 1u, 5u, 6u, 7u}) {
        EXPECT_EQ(ChromaNeutral, across.cb(4, j)) << "chroma row " << j;
        EXPECT_EQ(ChromaNeutral, across.cr(4, j)) << "chroma row " << j;
    }
}
