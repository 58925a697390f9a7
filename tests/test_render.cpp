// Pixels of the effects, drawn into an 800 x 600 texture whose default view
// maps one logical unit to one pixel.

#include "TestSupport.h"
#include "app/Frame.h"
#include "effects/Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const sf::Color Border(0, 150, 255);
const sf::Color Grey(60, 70, 80);
const sf::Color LineBlue(100, 100, 255);

bool isBorderBand(int x, int y) { return x < 8 || x >= 792 || y < 8 || y >= 592; }

// Leftmost column in rows [top, bottom) with a pixel that is not black.
int leftEdge(const sf::Image& image, int top, int bottom)
{
    for (int x = 0; x < 800; ++x) {
        for (int y = top; y < bottom; ++y) {
            if (!sameRgb(image.getPixel(unsigned(x), unsigned(y)), sf::Color::Black)) return x;
        }
    }
    return -1;
}

}

TEST(Render, BorderFillsTheOuterBandAndLeavesTheInsideAlone)
{
    const BarsFrame bars = createBarsFrame();
    // The band is the outline of a 784 x 584 rectangle at (8, 8), 8 pixels
    // thick, drawn outside its edges, with a transparent inside.
    sf::RectangleShape outlined(sf::Vector2f(784.0f, 584.0f));
    outlined.setPosition(8.0f, 8.0f);
    outlined.setFillColor(sf::Color::Transparent);
    outlined.setOutlineColor(Border);
    outlined.setOutlineThickness(8.0f);
    const sf::Image band = render([&](sf::RenderTarget& t) { stepBorder(t, bars); }, Grey);
    const sf::Image reference = render([&](sf::RenderTarget& t) { t.draw(outlined); }, Grey);
    int wrong = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const sf::Color want = isBorderBand(x, y) ? Border : Grey;
            wrong += sameRgb(band.getPixel(unsigned(x), unsigned(y)), want) ? 0 : 1;
        }
    }
    EXPECT_EQ(0, wrong);
    EXPECT_TRUE(std::equal(band.getPixelsPtr(), band.getPixelsPtr() + 800 * 600 * 4, reference.getPixelsPtr()))
        << "the band differs from the outlined rectangle";
}

TEST(Render, SettledBarsAndLines)
{
    BarsFrame bars = createBarsFrame();
    DemoState state;
    state.mainSceneStarted = true;
    state.barAlpha = 255;
    state.barOffset = 100.0;
    const sf::Image image = render([&](sf::RenderTarget& t) {
        stepBars(t, state, bars);
        stepBarLines(t, state, bars);
    }, Grey);
    struct Band { int top, bottom; sf::Color colour; };
    const Band bands[] = {{0, 120, sf::Color::Black}, {120, 130, LineBlue}, {130, 470, Grey},
                          {470, 480, LineBlue}, {480, 600, sf::Color::Black}};
    for (const Band& band : bands) {
        const int wrong = countPixels(image, 0, band.top, 800, band.bottom,
                                      [&](sf::Color c) { return !sameRgb(c, band.colour); });
        EXPECT_EQ(0, wrong) << "rows " << band.top << " to " << band.bottom - 1;
    }
}

TEST(Render, FirstFrameShowsNoBarsCloudOrLogoBeforeTheMainScene)
{
    Scene scene = createScene(loadedAssets());
    DemoState state;
    const sf::Image image = render([&](sf::RenderTarget& t) { drawFrame(t, state, scene, makeMusicPosition(0, 0)); });
    // Frame 1: every star is dark; the title is 10/255 opaque at y 300.
    const int lit = countPixels(image, 8, 8, 792, 290, [](sf::Color c) { return !sameRgb(c, sf::Color::Black); });
    EXPECT_EQ(0, lit);
    const int below = countPixels(image, 8, 340, 792, 592, [](sf::Color c) { return !sameRgb(c, sf::Color::Black); });
    EXPECT_EQ(0, below);
    EXPECT_EQ(0.0, state.barOffset);
}

TEST(Render, FirstCloudDotOfEachCopyAtItsPlace)
{
    PyramidCloud cloud = createPyramidCloud();
    cloud.cloudPoints.resize(1);  // apex 0 alone
    DemoState state;
    state.mainSceneStarted = true;
    state.barOffset = 100.0;
    const sf::Image image = render([&](sf::RenderTarget& t) { stepPyramidCloud(t, state, cloud); });
    // A dot of radius 1 at (30, 102) covers pixels near (30..31, 102..103).
    const auto tinted = [](sf::Color c) { return !sameRgb(c, sf::Color::Black); };
    EXPECT_GT(countPixels(image, 30, 102, 32, 104, tinted), 0);
    EXPECT_GT(countPixels(image, 590, 102, 592, 104, tinted), 0);
    EXPECT_EQ(countPixels(image, 0, 0, 800, 600, tinted),
              countPixels(image, 29, 101, 33, 105, tinted) + countPixels(image, 589, 101, 593, 105, tinted));
    const sf::Color left = image.getPixel(30, 102);
    const sf::Color right = image.getPixel(590, 102);
    EXPECT_GT(left.r, left.g);   // pink on the left
    EXPECT_GT(right.g, right.r); // pale green on the right
}

TEST(Render, WaveShaderCompilesOnThisDriver)
{
    ASSERT_TRUE(sf::Shader::isAvailable());
    sf::Shader shader;
    EXPECT_TRUE(shader.loadFromMemory(WaveVertexShader, sf::Shader::Vertex));
}

TEST(Render, LogoStaysInItsBoxUnbentAndIsShearedByTheWave)
{
    EmbeddedResources& assets = loadedAssets();
    sf::Shader shader;
    ASSERT_TRUE(shader.loadFromMemory(WaveVertexShader, sf::Shader::Vertex));
    Logo logo = createLogo(assets.logoTexture, shader);
    DemoState state;
    state.mainSceneStarted = true;
    state.barOffset = 100.0;
    // At this phase the shader moves the upper corners left and the lower ones
    // right (20 sin(4y + 3 * 87/120) at y 5 and 129), about 3.7 units each; the
    // letters, rows 44 to 92, lie between and are sheared by about 3 units.
    state.frameCounter = 87;

    const sf::Image flat = render([&](sf::RenderTarget& t) { stepLogo(t, state, logo); });
    const auto drawn = [](sf::Color c) { return !sameRgb(c, sf::Color::Black); };
    const int inside = countPixels(flat, 200, 5, 600, 129, drawn);
    EXPECT_GT(inside, 5000);
    EXPECT_EQ(inside, countPixels(flat, 0, 0, 800, 600, drawn));
    // The picture's own box (x 32..751, y 61..196) halved, and no further.
    EXPECT_EQ(inside, countPixels(flat, 216, 35, 576, 104, drawn));

    state.waveAmplitude = 20;
    const sf::Image bent = render([&](sf::RenderTarget& t) { stepLogo(t, state, logo); });
    const int upperShift = leftEdge(bent, 44, 50) - leftEdge(flat, 44, 50);
    const int lowerShift = leftEdge(bent, 84, 90) - leftEdge(flat, 84, 90);
    EXPECT_GE(lowerShift - upperShift, 2) << "upper rows moved " << upperShift << ", lower rows " << lowerShift;

    sf::Shader broken;
    EXPECT_FALSE(broken.loadFromMemory("this is not GLSL", sf::Shader::Vertex));
    Logo unbentLogo = createLogo(assets.logoTexture, broken);
    const sf::Image unbent = render([&](sf::RenderTarget& t) { stepLogo(t, state, unbentLogo); });
    sf::Sprite plain(assets.logoTexture);
    plain.setScale(0.5f, 0.5f);
    plain.setPosition(200.0f, 5.0f);
    const sf::Image reference = render([&](sf::RenderTarget& t) { t.draw(plain); });
    int different = 0;
    for (unsigned y = 0; y < 600; ++y)
        for (unsigned x = 0; x < 800; ++x) different += unbent.getPixel(x, y) == reference.getPixel(x, y) ? 0 : 1;
    EXPECT_EQ(0, different);
}
