#include "effects/Logo.h"

#include "Assets.h"

#include <SFML/Graphics/Glsl.hpp>

namespace {

constexpr float LogoScale = 0.5f;
constexpr float LogoX = 200.0f;            // centres the 400-pixel-wide picture
constexpr double LogoAboveBar = 95.0;      // its top edge sits 5 rows below the top bar's
constexpr float PhaseFramesPerUnit = 120.0f;
constexpr double BarOffsetPerAmplitudeY = 10.0;

}

Logo createLogo(const sf::Texture& logoTexture, sf::Shader& waveShader)
{
    Logo logo;
    logo.waveShader = &waveShader;
    logo.logoSprite.setScale(LogoScale, LogoScale);
    logo.logoSprite.setTexture(logoTexture, false);
    // Binding a shader that has no program would make the graphics library
    // complain on every frame; without it the logo looks just the same, unbent.
    logo.logoStates.shader = waveShader.getNativeHandle() != 0 ? &waveShader : nullptr;
    return logo;
}

void stepLogo(sf::RenderTarget& target, const DemoState& state, Logo& logo)
{
    logo.waveShader->setUniform(WavePhaseUniform, static_cast<float>(state.frameCounter) / PhaseFramesPerUnit);
    logo.waveShader->setUniform(WaveAmplitudeUniform,
                          sf::Glsl::Vec2(static_cast<float>(state.waveAmplitude),
                                         static_cast<float>(state.barOffset / BarOffsetPerAmplitudeY)));
    logo.logoSprite.setPosition(LogoX, static_cast<float>(state.barOffset - LogoAboveBar));
    target.draw(logo.logoSprite, logo.logoStates);
}
