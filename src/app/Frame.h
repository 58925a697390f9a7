#pragma once

// The drawables every effect owns, and one frame's drawing steps in their
// fixed order. The target is any render target: the window, or an off-screen
// texture when frames are captured.

#include "app/DemoState.h"
#include "effects/BarsFrame.h"
#include "effects/Logo.h"
#include "effects/PyramidCloud.h"
#include "effects/Scroller.h"
#include "effects/Starfield.h"
#include "effects/TitleFinale.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

// In the order start-up makes them, which is the order in which they take
// their random numbers: the stars before the cloud.
struct Scene {
    Logo logo;
    Finale finale;
    BarsFrame bars;
    Starfield starfield;
    Scroller scroller;
    TitleCard title;
    PyramidCloud cloud;
};

// How the shapes reach the target. The fast way gives the same pixels with far
// fewer triangles and draw calls; without it (`enabled` false) every shape is
// drawn on its own, which is the reference the fast way is checked against.
struct FastDrawing {
    bool enabled = false;
    CloudBatch cloud;
};

// Lets every effect build its drawables and records, in start-up order.
Scene createScene(const sf::Font& font, const sf::Texture& logoTexture, const sf::Shader& waveShader);

// Prepares the fast way of drawing the scene on this target (its size and view
// as they are now).
void prepareFastDrawing(FastDrawing& fast, const sf::RenderTarget& target, const Scene& scene);

// The drawing steps of one frame, from the starfield to the border, after the
// music position of this frame has been read. Returns true when the close cue
// held in the finale.
bool drawFrame(sf::RenderTarget& target, DemoState& state, Scene& scene, sf::Shader& waveShader,
               FastDrawing& fast);
