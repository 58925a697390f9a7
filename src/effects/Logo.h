#pragma once

// The wordmark at half size, centred, riding in the top bar, sheared from
// side to side by the wave vertex shader with a strength that grows once the
// bars have settled.

#include "app/DemoState.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

struct Logo {
    sf::Sprite logoSprite;
    sf::Shader* waveShader = nullptr;   // its uniforms are set every frame
    sf::RenderStates logoStates;   // carries the wave shader
};

// The sprite shows the whole texture at half scale. A shader that failed to
// build is left out of the states, so the logo is drawn unbent.
Logo createLogo(const sf::Texture& logoTexture, sf::Shader& waveShader);

// Sets the shader's uniforms for this frame, places the logo and draws it.
void stepLogo(sf::RenderTarget& target, const DemoState& state, Logo& logo);
