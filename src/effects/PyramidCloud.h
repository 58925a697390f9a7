#pragma once

// A square pyramid made once by the chaos game (4200 points, each halfway
// between the one before and a random corner), drawn from the main scene on
// as two tinted copies that turn with `rotationAngle` and ride with the bars.

#include "app/DemoState.h"
#include "effects/Helpers.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <array>
#include <vector>

constexpr int CloudPointCount = 4200;

struct PyramidCloud {
    sf::CircleShape cloudCircle;             // shared by every dot of both copies
    std::array<Particle, 5> pyramidApexes;   // four base corners, then the tip
    std::vector<Particle> cloudPoints;
};

// Builds the cloud, taking 4199 numbers from rand(): one per new point.
PyramidCloud createPyramidCloud();

// Turns, projects and draws every point twice: left copy, then right copy.
void stepPyramidCloud(sf::RenderTarget& target, const DemoState& state, PyramidCloud& cloud);
