#pragma once

// Where logical coordinates land on a target's pixels, for drawing the cloud's
// dots from measured coverage masks: both the measuring and the drawing place
// a dot by the pixel and the sub-pixel phase of its corner.

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>

constexpr double PhaseSteps = 4096.0;   // sub-pixel phases are told apart to 1/4096 pixel

// One axis of the view's mapping: pixel = viewportStart + (logical - viewOrigin) * scale.
// Kept in float, as the graphics library holds views and viewports.
struct AxisMapping {
    float viewportStart;
    float viewOrigin;
    float scale;
};

struct PixelMapping {
    AxisMapping x;
    AxisMapping y;
};

PixelMapping mappingOf(const sf::RenderTarget& target);

// The pixel coordinate of a logical one along an axis.
double toPixel(const AxisMapping& axis, double logical);

// The logical coordinate of a pixel boundary along an axis, as a float vertex.
float toLogical(const AxisMapping& axis, int pixel);

// A pixel coordinate as the pixel it starts in and its phase within it,
// rounded to the nearest phase step first, so that a coordinate a float error
// below a whole pixel counts as that whole pixel, at phase 0.
struct PixelCell {
    int pixel;
    std::uint32_t phase;   // 0 .. PhaseSteps - 1
};
PixelCell pixelCell(double coordinate);

// The key of a coverage mask: the phases of a dot's corner along x and y.
std::uint32_t maskKey(std::uint32_t phaseX, std::uint32_t phaseY);
