// The title card, the finale and the scroller: their state frame by frame,
// and where and in what colour their text lands.

#include "TestSupport.h"
#include "app/Frame.h"
#include "effects/Helpers.h"
#include "music/MusicPosition.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The frame border's colour; every pixel of exactly this colour is expected to lie in the 8-pixel
// band.
const sf::Color Border(0, 150, 255);

}

TEST(TitleCard, FadesInHolds200FramesThenSlidesOff)
{
    EmbeddedResources& assets = loadedAssets();
    TitleCard title = createTitleCard(assets.font);
    const float x0 = title.titleText.getPosition().x;
    EXPECT_NEAR(200.0f, x0, 4.0f);  // 20 characters of 20 pixels, centred
    EXPECT_EQ(300.0f, title.titleText.getPosition().y);
    EXPECT_EQ(sf::Color(255, 255, 255, 0), title.titleText.getFillColor());

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(800, 600));
    DemoState state;
    std::vector<int> alphas;
    int firstMove = 0;
    int frame = 0;
    // The 1000-frame cap ends the loop if the title never leaves.
    while (titleOnScreen(title) && frame < 1000) {
        ++frame;
        const float before = title.titleText.getPosition().x;
        stepTitleCard(target, state, title);
        if (frame <= 26) alphas.push_back(title.titleText.getFillColor().a);
        if (firstMove == 0 && title.titleText.getPosition().x != before) firstMove = frame;
        // The hold counter reads 1 on frame 27 and 200 on frame 226, after which the slide starts
        // on frame 227.
        if (frame >= 27 && frame <= 226) EXPECT_EQ(std::uint32_t(frame - 26), state.titleHoldFrames);
    }
    // Alpha rises by 10 a frame to 250 on frame 25, then is capped at 255 on frame 26.
    for (int k = 1; k <= 25; ++k) EXPECT_EQ(10 * k, alphas[std::size_t(k - 1)]);
    EXPECT_EQ(255, alphas[25]);
    EXPECT_EQ(227, firstMove);
    EXPECT_EQ(200u, state.titleHoldFrames);
    // It stops on the first frame that would start beyond 800: the last move
    // carried it past 800 and it was drawn there once more.
    const float last = title.titleText.getPosition().x;
    EXPECT_GT(last, 800.0f);
    EXPECT_LE(last - 3.0f, 800.0f);
    // Each frame from 227 moves the text 3 pixels, so frames = 226 + moves; were x0 exactly 200,
    // 201 moves reach 803 and the loop ends at frame 427. The 0.5 rounds against float error.
    EXPECT_EQ(226 + static_cast<int>((last - x0) / 3.0f + 0.5f), frame);
}

TEST(Finale, FadesOneStepAFrameUnderTheSignatureAndTheBorder)
{
    Scene scene = createScene(loadedAssets());
    sf::RenderTexture small;
    // Only the fade rectangle's alpha is read here, so a tiny target is enough.
    ASSERT_TRUE(small.create(16, 16));
    std::vector<int> alphas;
    // Each step raises the fade's alpha by one, so the drawFrame below is the 255th step and
    // reaches full black.
    for (int frame = 1; frame <= 254; ++frame) {
        stepFinale(small, scene.finale, scene.scroller.scrollerText);
        alphas.push_back(scene.finale.fadeRect.getFillColor().a);
    }
    EXPECT_EQ(1, alphas.front());
    EXPECT_EQ(254, alphas.back());

    // The 255th finale frame, drawn whole over a busy main scene.
    DemoState state;
    state.mainSceneStarted = true;
    state.scrollerStarted = true;
    state.barOffset = 100.0;
    const auto white = [](sf::Color c) { return sameRgb(c, sf::Color::White); };
    const auto notBlack = [](sf::Color c) { return !sameRgb(c, sf::Color::Black); };
    const auto border = [](sf::Color c) { return sameRgb(c, Border); };
    // Top and bottom strips of 784 × 8, sides of 584 × 8 and four 8 × 8 corners: 22144 pixels,
    // which is 800 × 600 − 784 × 584.
    const int borderPixels = 784 * 8 * 2 + 584 * 8 * 2 + 64 * 4;   // the 8-pixel band all round
    const sf::Image image = render([&](sf::RenderTarget& t) { drawFrame(t, state, scene, makeMusicPosition(25, 0)); });
    EXPECT_TRUE(state.finaleRunning);
    EXPECT_FALSE(state.closeCue);
    EXPECT_EQ(sf::Color(0, 0, 0, 255), scene.finale.fadeRect.getFillColor());
    EXPECT_EQ(SignaturePosition, scene.scroller.scrollerText.getPosition());
    EXPECT_EQ(sf::Color::White, scene.scroller.scrollerText.getFillColor());
    // "Brumvel." is 8 characters of 20 pixels: white glyphs in that box only.
    EXPECT_GT(countPixels(image, 500, 400, 660, 440, white), 50);
    // Every non-black pixel inside the border lies in the signature box, so the opaque fade hides
    // the whole busy scene.
    EXPECT_EQ(countPixels(image, 8, 8, 792, 592, notBlack), countPixels(image, 500, 400, 660, 440, notBlack));
    EXPECT_EQ(borderPixels, countPixels(image, 0, 0, 800, 600, border));

    // The frame of the close cue is still drawn whole: fade, signature, border.
    const sf::Image closing = render([&](sf::RenderTarget& t) { drawFrame(t, state, scene, makeMusicPosition(26, 62)); });
    EXPECT_TRUE(state.closeCue);
    // One more finale step leaves the alpha at 255.
    EXPECT_EQ(255, scene.finale.fadeRect.getFillColor().a);
    EXPECT_GT(countPixels(closing, 500, 400, 660, 440, white), 50);
    EXPECT_EQ(borderPixels, countPixels(closing, 0, 0, 800, 600, border));
}

TEST(Scroller, CharactersStandOnTheirPathInTheirHues)
{
    EmbeddedResources& assets = loadedAssets();
    Scroller scroller = createScroller(assets.font);
    EXPECT_EQ(30u, scroller.scrollerText.getCharacterSize());
    // The hue wraps at 360: character 358 gets 0 and 359 gets 1 at counter 1.
    EXPECT_EQ(2, scrollerHue(0, 1));
    EXPECT_EQ(0, scrollerHue(358, 1));
    EXPECT_EQ(1, scrollerHue(359, 1));
    EXPECT_EQ(sf::Color(255, 76, 76, 255), hsvToColor(scrollerHue(358, 1), ScrollerSaturation, ScrollerValue));

    // First scroller frame: character 0 ("H") stands just right of the view.
    DemoState state;
    const sf::Image first = render([&](sf::RenderTarget& t) { stepScroller(t, state, scroller); },
                                   sf::Color::Black, 1000);
    EXPECT_EQ(2, state.scrollCounter);
    // Placement and hue use the counter as it was before the step raised it, 1 here and 150 below.
    const sf::Vector2f at = glyphPosition(1, 1);
    const sf::Color hue2 = hsvToColor(2, ScrollerSaturation, ScrollerValue);
    EXPECT_GT(countPixels(first, int(at.x), int(at.y), int(at.x) + 20, int(at.y) + 36,
                          [&](sf::Color c) { return sameRgb(c, hue2); }), 20);

    // Later on, with the line in view: each character in its own colour.
    state.scrollCounter = 150;
    const sf::Image later = render([&](sf::RenderTarget& t) { stepScroller(t, state, scroller); });
    EXPECT_EQ(151, state.scrollCounter);
    for (int i : {0, 1, 3, 10}) {
        const sf::Vector2f cell = glyphPosition(i + 1, 150);
        const sf::Color hue = hsvToColor(scrollerHue(i, 150), ScrollerSaturation, ScrollerValue);
        EXPECT_GT(countPixels(later, int(cell.x), int(cell.y), int(cell.x) + 20, int(cell.y) + 36,
                              [&](sf::Color c) { return sameRgb(c, hue); }), 5) << "character " << i;
    }
}

TEST(Scroller, SignatureOfAFinaleFrameNeverShowsInTheNextScrollerFrame)
{
    EmbeddedResources& assets = loadedAssets();
    Scroller scroller = createScroller(assets.font);
    Finale finale = createFinale();
    DemoState state;
    state.scrollCounter = 150;
    // The finale step leaves the shared scrollerText white at SignaturePosition; the scroller step
    // must restore its own hues and path, so no white pixel and nothing above row 480 may remain.
    render([&](sf::RenderTarget& t) { stepFinale(t, finale, scroller.scrollerText); });
    const sf::Image image = render([&](sf::RenderTarget& t) { stepScroller(t, state, scroller); });
    EXPECT_EQ(0, countPixels(image, 0, 0, 800, 480, [](sf::Color c) { return !sameRgb(c, sf::Color::Black); }));
    EXPECT_EQ(0, countPixels(image, 0, 0, 800, 600, [](sf::Color c) { return sameRgb(c, sf::Color::White); }));
}
