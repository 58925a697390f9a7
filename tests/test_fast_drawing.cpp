// The fast drawing gives the same picture as drawing every shape on its own.
// The demo is simulated frame by frame with the fast drawing; at frames taken
// from across the whole demo, a copy of the scene is also drawn one shape at a
// time, and the two pictures of the 1920 x 1080 window are compared.

#include "TestSupport.h"
#include "app/Frame.h"
#include "app/Startup.h"
#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

constexpr std::uint64_t SamplesPerFrame = 735;

int differingPixels(const sf::Image& a, const sf::Image& b)
{
    const sf::Uint8* pa = a.getPixelsPtr();
    const sf::Uint8* pb = b.getPixelsPtr();
    const std::size_t pixels = std::size_t(a.getSize().x) * a.getSize().y;
    int different = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        different += (pa[4 * i] != pb[4 * i] || pa[4 * i + 1] != pb[4 * i + 1] || pa[4 * i + 2] != pb[4 * i + 2]) ? 1 : 0;
    }
    return different;
}

}

TEST(FastDrawing, SamePixelsAsOneShapeAtATime)
{
    LoadedAssets& assets = loadedAssets();
    sf::Shader shader;
    ASSERT_TRUE(shader.loadFromMemory(WaveVertexShader, sf::Shader::Vertex));
    sf::RenderTexture fastTarget;
    sf::RenderTexture referenceTarget;
    ASSERT_TRUE(fastTarget.create(WindowWidth, WindowHeight));
    ASSERT_TRUE(referenceTarget.create(WindowWidth, WindowHeight));
    fastTarget.setView(makeLogicalView());
    referenceTarget.setView(makeLogicalView());

    std::srand(1);  // the demo's own, unseeded sequence
    Scene scene = createScene(assets.font, assets.logoTexture, shader);
    FastDrawing fast;
    prepareFastDrawing(fast, fastTarget, scene);
    ASSERT_TRUE(fast.cloud.dots.ready);
    FastDrawing oneByOne;

    // Opening, the first main-scene frames (bars still fading: the cloud's
    // general path), the settled main scene, the scroller at several cloud
    // angles, the finale and the last frame.
    const std::set<std::uint64_t> compared = {1,    40,   300,  478,  483,  490,  500,  560,  717,  730,
                                              900,  1300, 1800, 2300, 2900, 3500, 4100, 4700, 5300, 5900,
                                              5960, 6100, 6250, 6400};
    ModuleRenderer music;
    ASSERT_TRUE(openModule(music, ModuleData.data, ModuleData.size, 44100));
    DemoState state;
    int comparedFrames = 0;
    for (std::uint64_t frame = 1;; ++frame) {
        renderUntil(music, frame * SamplesPerFrame);
        updateCues(state, positionAtFrame(music, (frame - 1) * SamplesPerFrame));
        if (compared.count(frame) != 0) {
            Scene copy = scene;
            DemoState copyState = state;
            referenceTarget.clear(sf::Color::Black);
            drawFrame(referenceTarget, copyState, copy, shader, oneByOne);
            referenceTarget.display();
            fastTarget.clear(sf::Color::Black);
            const bool closeCue = drawFrame(fastTarget, state, scene, shader, fast);
            fastTarget.display();
            const int different = differingPixels(fastTarget.getTexture().copyToImage(),
                                                  referenceTarget.getTexture().copyToImage());
            std::printf("frame %5llu: %d pixels differ\n", static_cast<unsigned long long>(frame), different);
            EXPECT_LE(different, 5) << "frame " << frame;
            ++comparedFrames;
            if (closeCue) break;
        } else {
            fastTarget.clear(sf::Color::Black);
            if (drawFrame(fastTarget, state, scene, shader, fast)) break;
            fastTarget.display();
        }
        advanceFrameCounters(state);
    }
    EXPECT_EQ(24, comparedFrames);
}
