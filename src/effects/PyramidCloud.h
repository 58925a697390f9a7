#pragma once

// A square pyramid made once by the chaos game (4200 points, each halfway
// between the one before and a random corner), drawn from the main scene on
// as two tinted copies that turn with `rotationAngle` and ride with the bars.

#include "app/DemoState.h"
#include "effects/DotBatch.h"
#include "effects/Helpers.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <array>
#include <vector>

constexpr int CloudPointCount = 4200;

// The dots drawn all at once from measured masks, and its scratch lists of
// dot positions.
struct CloudBatch {
    DotBatch dots;
    std::vector<sf::Vector2f> left;
    std::vector<sf::Vector2f> right;
};

struct PyramidCloud {
    sf::CircleShape cloudCircle;             // shared by every dot of both copies
    std::array<Particle, 5> pyramidApexes;   // four base corners, then the tip
    std::vector<Particle> cloudPoints;
    CloudBatch batch;                        // unused until prepared for a target
};

// Builds the cloud, taking 4199 numbers from rand(): one per new point.
PyramidCloud createPyramidCloud();

// Measures the dot masks for drawing the cloud on this target all at once,
// with the same pixels as drawing each dot on its own. Unprepared, the cloud
// is drawn dot by dot: the reference the batch is checked and timed against.
void prepareCloudBatch(PyramidCloud& cloud, const sf::RenderTarget& target);

// Turns, projects and draws every point twice, in a pink copy on the left and
// a green one on the right. Without a batch that fits the target, each dot is
// drawn on its own, left then right.
void stepPyramidCloud(sf::RenderTarget& target, const DemoState& state, PyramidCloud& cloud);
