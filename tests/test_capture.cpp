// demo-capture run as a program: the timeline seen in its pictures, the
// length of its sound, and where it stops; the scene it draws, the live
// demo's.

#include "Assets.h"
#include "app/Frame.h"
#include "app/Startup.h"
#include "capture/OfflineDemo.h"
#include "effects/Helpers.h"
#include "effects/Scroller.h"
#include "music/MusicPosition.h"
#include "music/OfflineClock.h"

#include "CaptureProgram.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <algorithm>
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
    const std::string command = shellQuoted(BROKEN_SHADER_CAPTURE_PROGRAM) + " --out " + shellQuoted(dir) +
                                " --logical --first 640 --last 640 2>/dev/null";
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
    const std::string command = shellQuoted(CORRUPT_MODULE_CAPTURE_PROGRAM) + " --out " + shellQuoted(dir) +
                                " --logical --first 470 --last 490 2>" + shellQuoted(log);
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
