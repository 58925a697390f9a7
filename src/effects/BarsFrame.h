#pragma once

// Letterbox bars that slide and fade in from the top and bottom edges once the
// main scene starts, a light-blue line along each, and the blue border that
// frames the view on every frame. The bars' slide (`barOffset`) and the wave
// strength (`waveAmplitude`) are read by the cloud and the logo.

#include "app/DemoState.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

constexpr double BarSlideEnd = 100.0;   // logical pixels
constexpr int MaxWaveAmplitude = 20;

struct BarsFrame {
    sf::RectangleShape frameRect;       // the border: transparent inside, outline outside
    sf::RectangleShape letterboxBar;    // drawn as the top and as the bottom bar
    sf::RectangleShape barLine;         // drawn as the top and as the bottom line
    sf::VertexArray borderBand;         // the border's outline alone, for the fast way
};

BarsFrame createBarsFrame();

// One main-scene frame of the bars' state: opacity, slide, wave strength.
void updateBars(DemoState& state);

// Updates the bars' state and draws both bars. The fast way writes opaque
// bars without blending, which gives the same pixels.
void stepBars(sf::RenderTarget& target, DemoState& state, BarsFrame& bars, bool fast);

// Draws both bar lines, in the colour the bars step gave them.
void stepBarLines(sf::RenderTarget& target, const DemoState& state, BarsFrame& bars);

// Draws the border; last of every frame. The fast way leaves out the border's
// transparent inside, which changes no pixel but costs a full-view blend.
void stepBorder(sf::RenderTarget& target, const BarsFrame& bars, bool fast);
