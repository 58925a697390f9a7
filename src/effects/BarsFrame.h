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
constexpr float BorderThickness = 8.0f; // the border fills the view's outermost 8 pixels

struct BarsFrame {
    sf::VertexArray frameBand;          // the border: four opaque strips round the view's edge
    sf::RectangleShape letterboxBar;    // drawn as the top and as the bottom bar
    sf::RectangleShape barLine;         // drawn as the top and as the bottom line
};

BarsFrame createBarsFrame();

// One main-scene frame of the bars' state: opacity, slide, wave strength.
void updateBars(DemoState& state);

// Updates the bars' state and draws both bars; opaque bars are written
// without blending, which gives the same pixels for less work.
void stepBars(sf::RenderTarget& target, DemoState& state, BarsFrame& bars);

// Draws both bar lines, in the colour the bars step gave them.
void stepBarLines(sf::RenderTarget& target, const DemoState& state, BarsFrame& bars);

// Draws the border; last of every frame. Only the band itself is drawn: a
// rectangle with a transparent inside would change no pixel there but cost
// a blend over the whole view.
void stepBorder(sf::RenderTarget& target, const BarsFrame& bars);
