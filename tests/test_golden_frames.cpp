// Golden frames: logical frames from across the whole demo, rendered by
// demo-capture's own off-screen demo, each pinned by the SHA-256 of its RGBA pixels in
// tests/golden/frames.sha256. The demo is deterministic, so any change of a
// size, colour, speed or cue that a viewer could see changes a fingerprint.
//
// The fingerprints hold for the OpenGL renderer named in the file; on another
// renderer the test is skipped. tests/golden/accept.sh rewrites the file after
// a change of the picture that was meant.

#include "capture/OfflineDemo.h"
#include "support/Sha256.h"

#include <SFML/Graphics/Image.hpp>

#include <SFML/OpenGL.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// Lines starting with these prefixes carry the renderer and version. sizeof minus one is the
// prefix length without the terminating null.
const char RendererKey[] = "# renderer: ";
const char VersionKey[] = "# version: ";

struct Golden {
    std::string fingerprint;
    std::string moment;   // what the frame shows, for the reader of a failure
};

// A map keyed by frame number keeps the frames in ascending order, so rbegin is the last pinned
// frame. If a number appears twice, the later line wins.
struct GoldenFile {
    std::string renderer;
    std::string version;
    std::map<std::uint64_t, Golden> frames;
};

// An unreadable file yields no frames, which the test rejects. Other '#' lines are skipped as
// comments. A data line is a number, a fingerprint and the rest of the line as its moment.
GoldenFile readGoldenFile(const std::string& path)
{
    GoldenFile file;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(RendererKey, 0) == 0) {
            file.renderer = line.substr(sizeof RendererKey - 1);
        } else if (line.rfind(VersionKey, 0) == 0) {
            file.version = line.substr(sizeof VersionKey - 1);
        } else if (!line.empty() && line[0] != '#') {
            std::istringstream fields(line);
            std::uint64_t frame = 0;
            Golden golden;
            // std::ws drops the spaces after the fingerprint so the moment starts at its first
            // word.
            fields >> frame >> golden.fingerprint >> std::ws;
            std::getline(fields, golden.moment);
            file.frames[frame] = golden;
        }
    }
    return file;
}

// The whole file is rewritten: header, both keys, then frames in ascending order with the number
// right-aligned in six columns, so frame 42 becomes "    42".
void writeGoldenFile(const std::string& path, const GoldenFile& file)
{
    std::ofstream out(path);
    out << "# Golden frames: frame number (from 1), SHA-256 of its 800 x 600 RGBA pixels as\n"
           "# demo-capture --logical renders it, and what it shows. Rewritten by\n"
           "# tests/golden/accept.sh; they hold for this OpenGL renderer only:\n";
    out << RendererKey << file.renderer << "\n" << VersionKey << file.version << "\n";
    for (const auto& [frame, golden] : file.frames) {
        char number[16];
        std::snprintf(number, sizeof number, "%6llu", static_cast<unsigned long long>(frame));
        out << number << " " << golden.fingerprint << " " << golden.moment << "\n";
    }
}

// glGetString returns null without a usable context. Mapping that to an empty string makes the
// renderer comparison fail instead of dereferencing null.
std::string glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Frame 1500 with suffix "-diff" gives "/frame-001500-diff.png".
std::string framePng(const std::string& dir, std::uint64_t frame, const char* suffix = "")
{
    char name[48];
    std::snprintf(name, sizeof name, "/frame-%06llu%s.png", static_cast<unsigned long long>(frame), suffix);
    return dir + name;
}

std::string fingerprintOf(const sf::Image& image)
{
    // The hash covers width times height times 4 RGBA bytes, for example 800 x 600 x 4 =
    // 1,920,000.
    return sha256Hex(image.getPixelsPtr(), std::size_t(image.getSize().x) * image.getSize().y * 4);
}

// Differing pixels in red over a dimmed copy of the new picture; the count of them.
int writeDifference(const sf::Image& before, const sf::Image& now, const std::string& path)
{
    // The caller checks that both images have the same size. Equal pixels are dimmed to a quarter,
    // so a channel of 200 shows as 50.
    sf::Image difference = now;
    int differing = 0;
    for (unsigned y = 0; y < now.getSize().y; ++y) {
        for (unsigned x = 0; x < now.getSize().x; ++x) {
            const sf::Color a = before.getPixel(x, y);
            const sf::Color b = now.getPixel(x, y);
            if (a != b) {
                difference.setPixel(x, y, sf::Color::Red);
                ++differing;
            } else {
                difference.setPixel(x, y, sf::Color(b.r / 4, b.g / 4, b.b / 4));
            }
        }
    }
    difference.saveToFile(path);
    return differing;
}

}

TEST(GoldenFrames, EveryPinnedFrameHasItsFingerprint)
{
    const std::string goldenPath = GOLDEN_FILE;
    const std::string outDir = GOLDEN_OUT_DIR;
    const std::string lastGoodDir = outDir + "/last-good";
    // mkdir's result is ignored, so directories left by an earlier run are simply reused.
    mkdir(outDir.c_str(), 0777);
    mkdir(lastGoodDir.c_str(), 0777);
    // With GOLDEN_ACCEPT set, the run records what it renders instead of failing on changes.
    const bool accepting = std::getenv("GOLDEN_ACCEPT") != nullptr;
    GoldenFile golden = readGoldenFile(goldenPath);
    ASSERT_FALSE(golden.frames.empty()) << "no frames listed in " << goldenPath;
    // Removing stale outputs stops an earlier run's failure pictures from being mistaken for this
    // run's.
    for (const auto& pinned : golden.frames) {
        std::remove(framePng(outDir, pinned.first).c_str());
        std::remove(framePng(outDir, pinned.first, "-diff").c_str());
    }

    OfflineDemo demo;
    ASSERT_EQ(OfflineStart::Ready, startOfflineDemo(demo, true, true));
    // The target's context must be active so that glGetString reports this target's renderer.
    ASSERT_TRUE(demo.target.setActive(true));
    const std::string renderer = glString(GL_RENDERER);
    const std::string version = glString(GL_VERSION);
    // Accepting never skips, so a new renderer can be recorded.
    if (!accepting && (renderer != golden.renderer || version != golden.version)) {
        GTEST_SKIP() << "fingerprints are for '" << golden.renderer << "', OpenGL " << golden.version
                     << "; this is '" << renderer << "', OpenGL " << version;
    }

    const std::uint64_t lastPinned = golden.frames.rbegin()->first;
    std::map<std::uint64_t, std::string> rendered;
    // Rendering stops at the last pinned frame, or earlier if the demo raises its close cue.
    while (demo.frame < lastPinned && !demo.state.closeCue) {
        drawNextPicture(demo);
        const std::uint64_t frame = demo.frame;
        const auto pinned = golden.frames.find(frame);
        if (pinned != golden.frames.end()) {
            const sf::Image image = demo.target.getTexture().copyToImage();
            rendered[frame] = fingerprintOf(image);
            // Passing or accepted pictures become the last-good copies that later failures are
            // compared against.
            if (accepting || rendered[frame] == pinned->second.fingerprint) {
                image.saveToFile(framePng(lastGoodDir, frame));
            } else {
                image.saveToFile(framePng(outDir, frame));
                sf::Image before;
                std::string compared = "no earlier passing picture of it in " + lastGoodDir + " to compare with";
                // A difference image is only written when a last-good picture exists with the same
                // size.
                if (before.loadFromFile(framePng(lastGoodDir, frame)) && before.getSize() == image.getSize()) {
                    const int differing = writeDifference(before, image, framePng(outDir, frame, "-diff"));
                    compared = std::to_string(differing) + " pixels differ from the last passing picture, shown red in " +
                               framePng(outDir, frame, "-diff");
                }
                ADD_FAILURE() << "frame " << frame << " (" << pinned->second.moment << ") has changed: written to "
                              << framePng(outDir, frame) << "; " << compared;
            }
        }
    }
    // This catches pinned frames that the loop never reached because the demo closed first.
    for (const auto& [frame, pinned] : golden.frames) {
        EXPECT_LE(frame, demo.frame) << "frame " << frame << " (" << pinned.moment
                                     << ") was never shown: the demo closed after frame " << demo.frame;
    }

    // The file is rewritten only when nothing failed, so each pinned frame is known to have a
    // rendered fingerprint.
    if (accepting && !HasFailure()) {
        golden.renderer = renderer;
        golden.version = version;
        for (auto& [frame, pinned] : golden.frames) {
            const bool changed = pinned.fingerprint != rendered[frame];
            pinned.fingerprint = rendered[frame];
            std::printf("frame %6llu %s\n", static_cast<unsigned long long>(frame), changed ? "changed" : "unchanged");
        }
        writeGoldenFile(goldenPath, golden);
    } else if (HasFailure()) {
        std::printf("If the picture was meant to change, run tests/golden/accept.sh and say why in the commit.\n");
    }
}
