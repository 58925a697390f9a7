// demo-capture run as a program: the timeline seen in its pictures, the
// length of its sound, and where it stops; the scene it draws, the live
// demo's; the video's colours, as a player that honours their tags shows
// them; and the window picture at 3840 x 2160.

#include "Assets.h"
#include "app/Frame.h"
#include "app/Startup.h"
#include "capture/OfflineDemo.h"
#include "effects/Helpers.h"
#include "effects/Scroller.h"
#include "music/MusicPosition.h"
#include "music/OfflineClock.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The first frame (from 1) whose music position satisfies `holds`.
std::uint64_t firstFrameWhere(bool (*holds)(MusicPosition))
{
    OfflineClock clock;
    EXPECT_TRUE(openOfflineClock(clock, ModuleData.data, ModuleData.size));
    return firstPictureWhere(clock, 1, holds);
}

std::string scratchDir(const std::string& name)
{
    const std::string dir = std::string(SCRATCH_DIR) + "/" + name;
    std::system(("rm -rf '" + dir + "'").c_str());
    return dir;
}

void capture(const std::string& arguments)
{
    const std::string command = std::string(CAPTURE_PROGRAM) + " " + arguments + " 2>/dev/null";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

sf::Image frameImage(const std::string& dir, std::uint64_t frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame));
    sf::Image image;
    EXPECT_TRUE(image.loadFromFile(dir + name)) << dir + name;
    return image;
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::uint64_t wavSampleFrames(const std::string& path)
{
    struct stat info;
    EXPECT_EQ(0, stat(path.c_str(), &info));
    return (static_cast<std::uint64_t>(info.st_size) - 44) / 4;  // 16-bit stereo after a 44-byte header
}

// Share of the pixels of row `y` (x 8..791) that carry the bar line's tint.
double lineTintShare(const sf::Image& image, unsigned y)
{
    int tinted = 0;
    for (unsigned x = 8; x < 792; ++x) {
        const sf::Color c = image.getPixel(x, y);
        tinted += (c.b >= 8 && c.b > c.r) ? 1 : 0;
    }
    return tinted / 784.0;
}

// Leftmost x in the scroller's band (below the bottom bar line) that is not black.
int scrollerLeftEdge(const sf::Image& image)
{
    for (unsigned x = 8; x < 792; ++x) {
        for (unsigned y = 482; y < 592; ++y) {
            if (image.getPixel(x, y) != sf::Color::Black) return static_cast<int>(x);
        }
    }
    return -1;
}

std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool sameParticle(const Particle& a, const Particle& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.radius == b.radius && a.lit == b.lit &&
           a.fadingIn == b.fadingIn && a.fadingOut == b.fadingOut && a.color == b.color && a.sceneColor == b.sceneColor;
}

double meanBrightness(const sf::Image& image)
{
    double sum = 0.0;
    for (unsigned y = 8; y < 592; ++y)
        for (unsigned x = 8; x < 792; ++x) {
            const sf::Color c = image.getPixel(x, y);
            sum += c.r + c.g + c.b;
        }
    return sum / (784.0 * 584.0 * 3.0);
}

const sf::Color BorderColor(0, 150, 255);

int channel(sf::Color color, int c)
{
    return c == 0 ? color.r : c == 1 ? color.g : color.b;
}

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

TEST(Capture, MainSceneAndScrollerStartOnTheirOrders)
{
    const std::uint64_t mainFrame = firstFrameWhere([](MusicPosition p) { return musicOrder(p) == 2; });
    const std::uint64_t scrollFrame = firstFrameWhere([](MusicPosition p) { return musicOrder(p) == 3; });
    ASSERT_NEAR(477.0, double(mainFrame), 2.0);   // 7.93 s
    ASSERT_NEAR(715.0, double(scrollFrame), 2.0); // 11.90 s
    const std::string dir = scratchDir("timeline");
    const std::uint64_t entered = scrollFrame + 12;  // the first character needs a few frames to come in
    capture("--out '" + dir + "' --logical --first " + std::to_string(mainFrame - 1) + " --last " +
            std::to_string(entered));

    EXPECT_LT(lineTintShare(frameImage(dir, mainFrame - 1), 25), 0.1);
    EXPECT_GT(lineTintShare(frameImage(dir, mainFrame), 25), 0.9);  // the top bar line at y 21..30

    for (std::uint64_t frame = scrollFrame - 3; frame < scrollFrame + 3; ++frame) {
        // Nothing is in the band on the scroller's first frames: it starts right of the view.
        EXPECT_EQ(-1, scrollerLeftEdge(frameImage(dir, frame))) << frame;
    }
    // In the 13th scroller frame the message's first character stands where
    // scroll counter 13 puts it, which pins the scroller's first frame.
    const int edge = scrollerLeftEdge(frameImage(dir, entered));
    EXPECT_NEAR(glyphPosition(1, 13).x, edge, 4.0);
    EXPECT_EQ((entered - mainFrame + 2) * SamplesPerFrame, wavSampleFrames(dir + "/audio.wav"));
}

TEST(Capture, FinaleDarkensAndTheCaptureEndsAtTheCloseCue)
{
    const std::uint64_t finaleFrame = firstFrameWhere([](MusicPosition p) { return musicOrder(p) == 25; });
    const std::uint64_t closeFrame = firstFrameWhere(isCloseCue);
    ASSERT_NEAR(5951.0, double(finaleFrame), 2.0);  // 99.17 s
    ASSERT_NEAR(6419.0, double(closeFrame), 2.0);   // 106.98 s
    const std::string dir = scratchDir("finale");
    capture("--out '" + dir + "' --logical --first " + std::to_string(finaleFrame - 1));

    const double before = meanBrightness(frameImage(dir, finaleFrame - 1));
    const double during = meanBrightness(frameImage(dir, finaleFrame + 120));
    EXPECT_LT(during, before * 0.7) << before << " then " << during;
    EXPECT_TRUE(exists(dir + "/frame-" + std::to_string(closeFrame).insert(0, 6 - std::to_string(closeFrame).size(), '0') + ".png"));
    char after[64];
    std::snprintf(after, sizeof after, "/frame-%06llu.png", static_cast<unsigned long long>(closeFrame + 1));
    EXPECT_FALSE(exists(dir + after));
    EXPECT_EQ((closeFrame - finaleFrame + 2) * SamplesPerFrame, wavSampleFrames(dir + "/audio.wav"));
}

TEST(Capture, ShaderThatDoesNotCompileLeavesTheLogoUnbent)
{
    // Frame 640: the bars have settled and the wave is at full strength.
    const std::string dir = scratchDir("broken-shader");
    const std::string command = std::string(BROKEN_SHADER_CAPTURE_PROGRAM) + " --out '" + dir +
                                "' --logical --first 640 --last 640 2>/dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
    const sf::Image frame = frameImage(dir, 640);

    sf::Texture logo;
    ASSERT_TRUE(logo.loadFromMemory(LogoImage.data, LogoImage.size, sf::IntRect()));
    sf::Sprite unbent(logo);
    unbent.setScale(0.5f, 0.5f);
    unbent.setPosition(200.0f, 5.0f);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(800, 600));
    target.clear(sf::Color::Black);
    target.draw(unbent);
    target.display();
    const sf::Image expected = target.getTexture().copyToImage();
    // The logo's own box, on the opaque bar: nothing else is drawn there.
    int different = 0;
    int drawn = 0;
    for (unsigned y = 35; y < 104; ++y) {
        for (unsigned x = 216; x < 576; ++x) {
            different += frame.getPixel(x, y) == expected.getPixel(x, y) ? 0 : 1;
            drawn += frame.getPixel(x, y) == sf::Color::Black ? 0 : 1;
        }
    }
    EXPECT_GT(drawn, 5000);
    EXPECT_EQ(0, different);
}

TEST(Capture, ModuleThatCannotBeDecodedKeepsTheTimelineWithSilence)
{
    // As the live demo does: the pictures follow the tune's fixed timing, the
    // sound is silence, and one line warns of it.
    const std::string dir = scratchDir("corrupt-module");
    const std::string log = dir + ".log";
    const std::string command = std::string(CORRUPT_MODULE_CAPTURE_PROGRAM) + " --out '" + dir +
                                "' --logical --first 470 --last 490 2>'" + log + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    // Beside the progress lines ("demo-capture: 10% (...)").
    std::vector<std::string> said = fileLines(log);
    said.erase(std::remove_if(said.begin(), said.end(),
                              [](const std::string& line) { return line.find("% (") != std::string::npos; }),
               said.end());
    ASSERT_EQ(1u, said.size());
    EXPECT_NE(std::string::npos, said[0].find("warning: the embedded module cannot be decoded")) << said[0];

    std::uint64_t mainFrame = 0;
    for (std::uint64_t frame = 470; frame <= 490 && mainFrame == 0; ++frame) {
        mainFrame = lineTintShare(frameImage(dir, frame), 25) > 0.9 ? frame : 0;
    }
    EXPECT_NEAR(477.0, double(mainFrame), 2.0);

    const std::vector<char> wav = fileBytes(dir + "/audio.wav");
    ASSERT_EQ(44 + 21 * SamplesPerFrame * 4, wav.size());
    EXPECT_TRUE(std::all_of(wav.begin() + 44, wav.end(), [](char byte) { return byte == 0; }));
}

TEST(Capture, LiveDemoAndCaptureMakeTheSameScene)
{
    // A library may draw from rand() before the live demo makes its scene.
    for (int draw = 0; draw < 17; ++draw) {
        std::rand();
    }
    EmbeddedResources resources;
    ASSERT_EQ(LoadResult::Loaded, loadEmbeddedResources(resources));
    const Scene live = createScene(resources);
    OfflineDemo captured;
    ASSERT_EQ(OfflineStart::Ready, startOfflineDemo(captured, true, false));

    const std::vector<Particle>& liveStars = live.starfield.stars;
    const std::vector<Particle>& capturedStars = captured.scene.starfield.stars;
    ASSERT_EQ(liveStars.size(), capturedStars.size());
    for (std::size_t i = 0; i < liveStars.size(); ++i) {
        ASSERT_TRUE(sameParticle(liveStars[i], capturedStars[i])) << "star " << i;
    }
    const std::vector<Particle>& livePoints = live.cloud.cloudPoints;
    const std::vector<Particle>& capturedPoints = captured.scene.cloud.cloudPoints;
    ASSERT_EQ(livePoints.size(), capturedPoints.size());
    for (std::size_t i = 0; i < livePoints.size(); ++i) {
        ASSERT_TRUE(sameParticle(livePoints[i], capturedPoints[i])) << "cloud point " << i;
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
