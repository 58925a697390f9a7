#pragma once

// 800 stars drifting left to right behind everything. Each fades in after
// coming back at the left, shines while it crosses the view, fades out once
// it has left, and comes back again. White before the main scene (the alpha
// carries the fades), in fixed group colours from then on.

#include "app/DemoState.h"
#include "effects/Helpers.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <vector>

constexpr int StarCount = 800;
constexpr int StarStep = 10;              // star-space units moved right per frame
constexpr double StarMaxRadius = 0.8;
constexpr int StarViewRight = 749;        // a projected x beyond this is out of view
constexpr int StarViewBottom = 599;

struct Starfield {
    std::vector<Particle> stars;
    sf::CircleShape starCircle;           // shared by every star
};

// Places the stars at their first random places (all dark, radius 0). Takes
// its numbers from rand() before any other effect does.
Starfield createStarfield();

// A star's fade for this frame, with its radius kept within 0..0.8.
void fadeStar(Particle& star);

// Judges the moved star against the view: one that has left starts fading
// out, a dark one comes back at the left with new random numbers.
void settleStar(Particle& star);

// Puts a star back at the left edge of star space, fading in from nothing.
void respawnStar(Particle& star);

// Fades, draws, moves and settles every star. A star of radius 0 or fully
// transparent is not drawn: it would change no pixel.
void stepStarfield(sf::RenderTarget& target, const DemoState& state, Starfield& starfield);
