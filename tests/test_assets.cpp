// The embedded items: their sizes, and the properties the effects rely on.

#include "Assets.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads the named file under ASSET_DIR whole; a missing file gives an empty vector, which the blob
// test rejects before comparing.
std::vector<unsigned char> readFile(const std::string& name)
{
    std::ifstream in(std::string(ASSET_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every text the demo draws, joined, so that the font test can check each distinct character among
// them.
std::string allTexts()
{
    return std::string(WindowTitle) + TitleCardText + SignatureText + ScrollerMessage;
}

}

// Each embedded blob must match its source file in both size and every byte.
TEST(Assets, BlobsHoldTheirFilesWholeWithMatchingSizes)
{
    struct Case { const EmbeddedBlob& blob; const char* file; };
    for (const Case& c : {Case{ModuleData, "module.xm"}, Case{LogoImage, "logo.png"},
                          Case{FontData, "ProFontWindows.ttf"}}) {
        const std::vector<unsigned char> bytes = readFile(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        EXPECT_EQ(c.blob.size, bytes.size()) << c.file;
        EXPECT_EQ(0, std::memcmp(c.blob.data, bytes.data(), bytes.size())) << c.file;
    }
}

TEST(Assets, TextsAreExact)
{
    EXPECT_STREQ("Talix * Brumvel, 2018", WindowTitle);
    EXPECT_STREQ("~ Brumvel Presents ~", TitleCardText);
    EXPECT_STREQ("Brumvel.", SignatureText);
    EXPECT_STREQ("wave_phase", WavePhaseUniform);
    EXPECT_STREQ("wave_amplitude", WaveAmplitudeUniform);
}

TEST(Assets, ShaderSourceIsOneLineWithFloatLiterals)
{
    // No newline, carriage return or tab anywhere means the source is a single line.
    EXPECT_EQ(293u, WaveVertexShader.size());
    EXPECT_EQ(std::string::npos, WaveVertexShader.find_first_of("\n\r\t"));
    EXPECT_EQ(0u, WaveVertexShader.find("uniform float wave_phase;uniform vec2 wave_amplitude;"));
    EXPECT_NE(std::string::npos, WaveVertexShader.find("sin(gl_Vertex.y*4.0 + wave_phase*3.0)"));
}

// With FT_LOAD_NO_SCALE the advance stays in font units, so 600 of the 900 units per em gives
// every checked glyph the same width.
TEST(Assets, FontIsTrueTypeWith900UnitsPerEmAndEveryGlyphAdvancing600)
{
    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_New_Memory_Face(library, FontData.data, static_cast<FT_Long>(FontData.size), 0, &face));
    EXPECT_TRUE(FT_IS_SFNT(face));
    EXPECT_EQ(0x00, FontData.data[0]);  // sfnt version 1.0: TrueType outlines
    EXPECT_EQ(0x01, FontData.data[1]);
    EXPECT_EQ(900, face->units_per_EM);
    EXPECT_STREQ("ProFontWindows", face->family_name);
    EXPECT_STREQ("Regular", face->style_name);
    const std::string texts = allTexts();
    for (const char ch : std::set<char>(texts.begin(), texts.end())) {
        const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(ch));
        ASSERT_NE(0u, glyph) << "no glyph for '" << ch << "'";
        ASSERT_EQ(0, FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE));
        EXPECT_EQ(600, face->glyph->advance.x) << "advance of '" << ch << "'";
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(Assets, LogoIs800By248RgbaAndTransparentOutsideItsBox)
{
    const unsigned char* png = LogoImage.data;
    // 8 signature bytes, then the IHDR chunk's 4-byte length, 4-byte type, 4-byte width and 4-byte
    // height, put the bit depth at byte 24 and the colour type at byte 25.
    EXPECT_EQ(8, png[24]);  // IHDR bit depth
    EXPECT_EQ(6, png[25]);  // IHDR colour type: RGBA
    sf::Image image;
    ASSERT_TRUE(image.loadFromMemory(LogoImage.data, LogoImage.size));
    ASSERT_EQ(800u, image.getSize().x);
    ASSERT_EQ(248u, image.getSize().y);
    unsigned int transparentOutside = 0;
    unsigned int outside = 0;
    unsigned int opaque = 0;
    for (unsigned int y = 0; y < 248; ++y) {
        for (unsigned int x = 0; x < 800; ++x) {
            // The box is inclusive on all sides: x 32..751 and y 61..196.
            const bool inBox = x >= 32 && x <= 751 && y >= 61 && y <= 196;
            const sf::Uint8 alpha = image.getPixel(x, y).a;
            outside += inBox ? 0 : 1;
            transparentOutside += (!inBox && alpha == 0) ? 1 : 0;
            opaque += alpha == 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(outside, transparentOutside);
    // More than 19840 fully opaque pixels, a tenth of the 198400 in the image.
    EXPECT_GT(opaque, 800u * 248u / 10);  // a solid wordmark, not a faint label
}

TEST(Assets, ScrollerMessageKeepsItsLayout)
{
    const std::string message = ScrollerMessage;
    ASSERT_EQ(771u, message.size());
    for (const char ch : message) {
        // Bounds are compared on a plain char, so any byte above 127 fails as well.
        EXPECT_TRUE(ch >= 32 && ch <= 122) << "code " << int(ch);
    }
    const std::string allowed = " !'()*,-./^01ACEFGHIMNPRSTVWZabcdefghijklmnoprstuvwxyz";
    // Set equality: every allowed character appears at least once, and no other character appears.
    EXPECT_EQ(std::set<char>(allowed.begin(), allowed.end()), std::set<char>(message.begin(), message.end()));

    // The layout: a non-blank at 481, two blanks at 482..483, then the greetings in 484..645 (162
    // characters).
    EXPECT_NE(' ', message[481]);
    EXPECT_EQ("  ", message.substr(482, 2));
    const std::string greetings = message.substr(484, 646 - 484);
    // The opening phrase ends at the first run of three blanks; a single blank inside it means two
    // words.
    const std::size_t phraseEnd = greetings.find("   ");
    ASSERT_NE(std::string::npos, phraseEnd);
    EXPECT_EQ(1, std::count(greetings.begin(), greetings.begin() + phraseEnd, ' '));  // two words
    int separators = 0;
    // The search resumes 3 past each hit, so every " - " is counted once; 10 separators divide 11
    // entries.
    for (std::size_t at = greetings.find(" - "); at != std::string::npos; at = greetings.find(" - ", at + 3)) {
        ++separators;
    }
    EXPECT_EQ(10, separators);  // eleven entries
    EXPECT_EQ(1, std::count(greetings.begin(), greetings.end(), '/'));
    EXPECT_EQ(1, std::count(greetings.begin(), greetings.end(), '^'));
    EXPECT_NE(' ', greetings.back());

    // The message closes with 119 blanks at 646..764, then '*' at 765 and 770 around four letters,
    // ending at the last index, 770.
    EXPECT_EQ(std::string(119, ' '), message.substr(646, 119));
    EXPECT_EQ('*', message[765]);
    EXPECT_EQ('*', message[770]);
    for (std::size_t i = 766; i < 770; ++i) {
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(message[i]))) << i;
    }
}
