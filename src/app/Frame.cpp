#include "app/Frame.h"

#include <cstdlib>

namespace {

// The sequence rand() gives a program that never calls srand(): set here, so
// that no library drawing from rand() before start-up can move the stars.
constexpr unsigned UnseededRandomSeed = 1;

}

Scene createScene(EmbeddedResources& resources)
{
    std::srand(UnseededRandomSeed);
    // A braced list is evaluated left to right, so the effects are made, and
    // draw from rand(), in exactly this order.
    return Scene{createLogo(resources.logoTexture, resources.waveShader), createFinale(), createBarsFrame(),
                 createStarfield(), createScroller(resources.font), createTitleCard(resources.font),
                 createPyramidCloud()};
}

void drawFrame(sf::RenderTarget& target, DemoState& state, Scene& scene, MusicPosition position)
{
    target.clear(sf::Color(0, 0, 0, 255));
    updateCues(state, position);
    stepStarfield(target, state, scene.starfield);
    if (state.mainSceneStarted) {
        stepBars(target, state, scene.bars);
        stepPyramidCloud(target, state, scene.cloud);
        stepLogo(target, state, scene.logo);
        stepBarLines(target, state, scene.bars);
        if (state.scrollerStarted) {
            stepScroller(target, state, scene.scroller);
        }
    }
    if (titleOnScreen(scene.title)) {
        stepTitleCard(target, state, scene.title);
    }
    if (state.finaleRunning) {
        stepFinale(target, scene.finale, scene.scroller.scrollerText);
    }
    stepBorder(target, scene.bars);
}
