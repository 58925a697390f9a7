#include "app/Frame.h"

Scene createScene(const sf::Font&, const sf::Texture&, const sf::Shader&)
{
    return Scene{};
}

bool drawFrame(sf::RenderTarget&, DemoState&, Scene&, sf::Shader&)
{
    return false;
}

void advanceFrameCounters(DemoState& state)
{
    state.frameCounter += 1;
    state.rotationAngle += RotationStep;
}
