// The demo's fast ways of drawing give exactly the pixels of the plain way,
// layer by layer, on the 1920 x 1080 window picture where logical units and
// pixels do not line up (and the cloud also on the 3840 x 2160 one, whose
// masks are measured on it): the cloud's dots drawn from measured masks against
// each dot drawn on its own, and the scroller drawing only the characters
// that can reach the view against drawing every character. Each drawing has
// its own target and its own records, and the scroller's each its own font,
// loaded in its own order.

#include "TestSupport.h"
#include "app/DemoState.h"
#include "effects/BarsFrame.h"
#include "effects/Helpers.h"
#include "effects/LogicalView.h"
#include "effects/PyramidCloud.h"
#include "effects/Scroller.h"
#include "effects/Starfield.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <locale>
#include <memory>
#include <string>

namespace {

const sf::Vector2u DemoWindow(1920, 1080);
constexpr std::uint64_t MainSceneFrame = 477;   // the first main-scene frame of the demo
constexpr std::uint64_t LastFrame = 6419;

std::unique_ptr<sf::RenderTexture> windowPicture(sf::Vector2u size = DemoWindow)
{
    auto target = std::make_unique<sf::RenderTexture>();
    EXPECT_TRUE(target->create(size.x, size.y));
    target->setView(makeLogicalView());
    return target;
}

int differingPixels(const sf::Image& a, const sf::Image& b)
{
    const sf::Uint8* pa = a.getPixelsPtr();
    const sf::Uint8* pb = b.getPixelsPtr();
    EXPECT_EQ(a.getSize(), b.getSize());
    int different = 0;
    for (std::size_t i = 0; i < std::size_t(a.getSize().x) * a.getSize().y * 4; i += 4) {
        different += (pa[i] != pb[i] || pa[i + 1] != pb[i + 1] || pa[i + 2] != pb[i + 2]) ? 1 : 0;
    }
    return different;
}

// The cloud as start-up makes it: after the stars have taken their numbers.
PyramidCloud demoCloud()
{
    std::srand(1);
    createStarfield();
    return createPyramidCloud();
}

// Every character set and drawn, as the scroller would without leaving any out.
void drawEveryCharacter(sf::RenderTarget& target, DemoState& state, Scroller& scroller)
{
    sf::Text& text = scroller.scrollerText;
    for (int i = 0; ScrollerMessage[i] != '\0'; ++i) {
        text.setString(sf::String(ScrollerMessage[i], std::locale()));
        text.setPosition(glyphPosition(i + 1, state.scrollCounter));
        text.setFillColor(hsvToColor(scrollerHue(i, state.scrollCounter), ScrollerSaturation, ScrollerValue));
        target.draw(text);
    }
    state.scrollCounter += 1;
}

// The cloud drawn from masks measured on a window picture of `size`, and dot
// by dot, each on its own target with its own records.
void expectCloudFromMasksExact(sf::Vector2u size)
{
    const auto batchedTarget = windowPicture(size);
    const auto referenceTarget = windowPicture(size);
    PyramidCloud batched = demoCloud();
    PyramidCloud reference = demoCloud();
    prepareCloudBatch(batched, *batchedTarget);
    ASSERT_TRUE(batched.batch.dots.ready);
    BarsFrame bars = createBarsFrame();

    // Every frame while the bars slide in (translucent, then opaque: both ways
    // of blending the counts), then frames across the rest of the demo at
    // many angles of the turn, with the bars settled.
    DemoState batchedState;
    batchedState.mainSceneStarted = true;
    DemoState referenceState = batchedState;
    int framesCompared = 0;
    int dotsOnWholePixels = 0;
    for (std::uint64_t frame = 1; frame <= LastFrame; ++frame) {
        const bool compared = frame >= MainSceneFrame && (frame < MainSceneFrame + 130 || frame % 97 == 0);
        // Between compared frames only the bars' state moves on: drawing them
        // there would change nothing that is compared.
        if (frame >= MainSceneFrame && !compared) {
            updateBars(batchedState);
            updateBars(referenceState);
        }
        if (compared) {
            batchedTarget->clear(sf::Color::Black);
            referenceTarget->clear(sf::Color::Black);
            stepBars(*batchedTarget, batchedState, bars);
            stepBars(*referenceTarget, referenceState, bars);
            stepPyramidCloud(*batchedTarget, batchedState, batched);
            stepPyramidCloud(*referenceTarget, referenceState, reference);
            batchedTarget->display();
            referenceTarget->display();
            const int different = differingPixels(batchedTarget->getTexture().copyToImage(),
                                                  referenceTarget->getTexture().copyToImage());
            EXPECT_EQ(0, different) << "frame " << frame;
            ++framesCompared;
            // A corner at logical y 0 lands exactly on a pixel boundary.
            for (const sf::Vector2f corner : batched.batch.left) {
                dotsOnWholePixels += corner.y == 0.0f ? 1 : 0;
            }
        }
        advanceFrameCounters(batchedState);
        advanceFrameCounters(referenceState);
    }
    EXPECT_GT(framesCompared, 180);
    EXPECT_GT(dotsOnWholePixels, 0);
}

}

TEST(FastDrawing, CloudFromMasksHasThePixelsOfEveryDotDrawnOnItsOwn)
{
    expectCloudFromMasksExact(DemoWindow);
}

TEST(FastDrawing, CloudFromMasksHasThePixelsOfEveryDotDrawnOnItsOwnAt3840x2160)
{
    expectCloudFromMasksExact(sf::Vector2u(3840, 2160));
}

TEST(FastDrawing, ScrollerDrawingOnlyWhatReachesTheViewHasThePixelsOfEveryCharacter)
{
    sf::Font culledFont;
    sf::Font everyFont;
    ASSERT_TRUE(culledFont.loadFromMemory(FontData.data, FontData.size));
    ASSERT_TRUE(everyFont.loadFromMemory(FontData.data, FontData.size));
    Scroller culled = createScroller(culledFont);
    Scroller every = createScroller(everyFont);
    const auto culledTarget = windowPicture();
    const auto everyTarget = windowPicture();

    // From the first scroller frame until the message has passed, at steps
    // that reach every character in view.
    constexpr std::int32_t Step = 13;
    constexpr std::int32_t PassedCounter = 4100;
    DemoState culledState;
    DemoState everyState;
    int framesCompared = 0;
    for (std::int32_t counter = 1; counter <= PassedCounter; counter += Step) {
        culledState.scrollCounter = counter;
        everyState.scrollCounter = counter;
        culledTarget->clear(sf::Color::Black);
        everyTarget->clear(sf::Color::Black);
        stepScroller(*culledTarget, culledState, culled);
        drawEveryCharacter(*everyTarget, everyState, every);
        culledTarget->display();
        everyTarget->display();
        EXPECT_EQ(0, differingPixels(culledTarget->getTexture().copyToImage(), everyTarget->getTexture().copyToImage()))
            << "scroll counter " << counter;
        EXPECT_EQ(everyState.scrollCounter, culledState.scrollCounter);
        // The text object ends the step as the last character left it.
        EXPECT_EQ(every.scrollerText.getString(), culled.scrollerText.getString());
        EXPECT_EQ(every.scrollerText.getPosition(), culled.scrollerText.getPosition());
        EXPECT_EQ(every.scrollerText.getFillColor(), culled.scrollerText.getFillColor());
        ++framesCompared;
    }
    EXPECT_EQ(316, framesCompared);
}
