#pragma once

// Draws many copies of one small circle, in a few colours, the fast way, with
// the same pixels as drawing the circle shape once per dot.
//
// A circle of a given radius covers a fixed set of pixels for each sub-pixel
// phase of its position, so those coverage masks are measured once, by
// drawing the real shape into a texture like the target and reading it back.
// Each frame the masks of all dots are added up into a count per pixel. Every
// pixel must then end up blended with the dots' colour exactly as many times
// as dots cover it; blending one colour n times gives the same result in any
// order, so the picture matches the one-by-one drawing:
// - over a background known to be opaque black, the colour that n blends give
//   is measured once for every n, and the pixels are written in one draw;
// - elsewhere every count level is blended on its own, through a small shader.
// A dot whose phase has no mask is drawn with the shape itself.

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

constexpr int MaxDotCount = 255;       // dots counted per pixel; counts live in one 8-bit channel

struct DotMask {
    std::vector<sf::Vector2i> covered;   // pixels the circle covers, from the pixel its corner lands in
};

// What blending a colour over opaque black 0 to 255 times gives.
struct BlendTable {
    sf::Color color;
    std::vector<sf::Color> afterBlends;
};

struct DotBatch {
    bool ready = false;                  // masks measured
    sf::Vector2u targetSize;             // the target the masks hold for
    sf::Vector2f viewCenter;
    sf::Vector2f viewSize;
    sf::FloatRect viewport;              // in target pixels
    float radius = 0.0f;
    std::map<std::uint32_t, DotMask> masks;   // by sub-pixel phase key
    std::vector<BlendTable> blendTables;
    std::unique_ptr<sf::Shader> layerShader;  // missing without shader support
    std::unique_ptr<sf::Texture> texture;
    std::vector<std::uint8_t> counts;         // scratch: dots covering each pixel of a frame
    std::vector<sf::Uint8> pixels;            // scratch: texture contents of a frame
    std::vector<sf::Vector2i> corners;        // scratch: each dot's pixel
    std::vector<const DotMask*> dotMasks;     // scratch: each dot's mask, null when it has none
};

// Measures the masks of `shape` (its radius and point count) for the target's
// current size and view, at the sub-pixel phases that integer logical
// positions reach, and what blending each of `colors` over black n times gives.
void prepareDotBatch(DotBatch& batch, const sf::RenderTarget& target, const sf::CircleShape& shape,
                     const std::vector<sf::Color>& colors);

// True when the batch can draw on this target as it is now.
bool dotBatchFits(const DotBatch& batch, const sf::RenderTarget& target, const sf::CircleShape& shape);

// Dots of one colour; where they lie is the top-left corner of each circle's
// bounding box, in logical units.
struct DotGroup {
    const std::vector<sf::Vector2f>* positions;
    sf::Color color;
};

// Draws a circle of `shape`'s radius at every position of every group, in the
// group's colour. The groups must not overlap one another. With
// `overOpaqueBlack` the caller vouches that every pixel the dots can cover is
// opaque black before they are drawn. `shape` draws the dots that have no
// mask; its position and fill colour are changed.
void drawDots(sf::RenderTarget& target, DotBatch& batch, const std::vector<DotGroup>& groups, bool overOpaqueBlack,
              sf::CircleShape& shape);
