#pragma once

// The drawables every effect owns, and one frame's drawing steps in their
// fixed order. The target is any render target: the window, or an off-screen
// texture when frames are captured.

#include "app/DemoState.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

struct Scene {
};

// Lets every effect build its drawables and records, in start-up order.
Scene createScene(const sf::Font& font, const sf::Texture& logoTexture, const sf::Shader& waveShader);

// Draws steps 5 to 13 of a frame (starfield to border) after the position of
// this frame has been read. Returns true when the close cue held.
bool drawFrame(sf::RenderTarget& target, DemoState& state, Scene& scene, sf::Shader& waveShader);
