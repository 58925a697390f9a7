#pragma once

// Pure helpers the effects share: a turn about the vertical axis, the two
// perspective projections, a hue to colour conversion and the scroller's path.
// Non-integer arithmetic is in double precision; every conversion to an
// integer truncates toward zero; float results are rounded once, at the end.

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>

// A point in star space (x right, y down, z away from the viewer), and for a
// star its size, fade state and colours.
struct Particle {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    float radius = 0.0f;
    bool lit = false;
    bool fadingIn = false;
    bool fadingOut = false;
    sf::Color color;        // opaque black until set
    sf::Color sceneColor;   // opaque black until set
};

// A point with only its coordinates set.
Particle particleAt(std::int32_t x, std::int32_t y, std::int32_t z);

// Position of the scroller character `index` (counted from 1) at `phase`.
sf::Vector2f glyphPosition(int index, int phase);

// Opaque colour of a hue in degrees (any value, wrapped to 0..359), with
// saturation and value clamped to 0..1.
sf::Color hsvToColor(int hue, float saturation, float value);

// The point turned by `angle` radians about the y axis; only its coordinates
// are set.
Particle rotateAboutY(Particle point, double angle);

// Where a star appears in the 800 x 600 view.
sf::Vector2i projectStar(Particle star);

// Where a cloud point appears in the cloud's own 300 x 120 box.
sf::Vector2i projectCloudPoint(Particle point);

// Render states for a shape filled with `fill`: an opaque fill is written
// without blending (the same pixels, less work), anything else is blended.
sf::RenderStates statesFor(sf::Color fill);
