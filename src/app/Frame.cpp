#include "app/Frame.h"

#include "music/MusicPosition.h"

Scene createScene(const sf::Font& font, const sf::Texture& logoTexture, const sf::Shader& waveShader)
{
    // A braced list is evaluated left to right, so the effects are made, and
    // draw from rand(), in exactly this order.
    return Scene{createLogo(logoTexture, waveShader), createFinale(), createBarsFrame(), createStarfield(),
                 createScroller(font), createTitleCard(font), createPyramidCloud()};
}

void prepareFastDrawing(FastDrawing& fast, const sf::RenderTarget& target, const Scene& scene)
{
    prepareCloudBatch(fast.cloud, target, scene.cloud);
    fast.enabled = true;
}

bool drawFrame(sf::RenderTarget& target, DemoState& state, Scene& scene, sf::Shader& waveShader,
               FastDrawing& fast)
{
    stepStarfield(target, state, scene.starfield, fast.enabled);
    if (state.mainSceneStarted) {
        stepBars(target, state, scene.bars, fast.enabled);
        stepPyramidCloud(target, state, scene.cloud, fast.enabled ? &fast.cloud : nullptr);
        stepLogo(target, state, scene.logo, waveShader);
        stepBarLines(target, state, scene.bars);
        if (state.scrollerStarted) {
            stepScroller(target, state, scene.scroller, fast.enabled);
        }
    }
    if (titleOnScreen(scene.title)) {
        stepTitleCard(target, state, scene.title);
    }
    bool closeCue = false;
    if (isFinaleOrder(state.musicPosition)) {
        closeCue = stepFinale(target, state, scene.finale, scene.scroller.scrollerText, fast.enabled);
    }
    stepBorder(target, scene.bars, fast.enabled);
    return closeCue;
}

void advanceFrameCounters(DemoState& state)
{
    state.frameCounter += 1;
    state.rotationAngle += RotationStep;
}
