/*
 * Converts between logical view coordinates and target pixels, axis by axis, and splits a pixel
 * coordinate into a whole pixel and a sub-pixel phase that keys the masks.
 */
#include "effects/PixelMapping.h"

#include <cmath>

PixelMapping mappingOf(const sf::RenderTarget& target)
{
    const sf::View& view = target.getView();
    const sf::FloatRect viewport(target.getViewport(view));
    const sf::Vector2f origin = view.getCenter() - view.getSize() / 2.0f;
    const float scaleX = viewport.width / view.getSize().x;
    const float scaleY = viewport.height / view.getSize().y;
    return PixelMapping{AxisMapping{viewport.left, origin.x, scaleX}, AxisMapping{viewport.top, origin.y, scaleY}};
}

double toPixel(const AxisMapping& axis, double logical)
{
    return axis.viewportStart + (logical - axis.viewOrigin) * axis.scale;
}

float toLogical(const AxisMapping& axis, int pixel)
{
    return axis.viewOrigin + (static_cast<float>(pixel) - axis.viewportStart) / axis.scale;
}

PixelCell pixelCell(double coordinate)
{
    // Rounding to whole phase steps before the floor means a value that rounds up onto a boundary
    // becomes the next pixel at phase 0.
    const double steps = std::round(coordinate * PhaseSteps);
    const double pixel = std::floor(steps / PhaseSteps);
    return PixelCell{static_cast<int>(pixel), static_cast<std::uint32_t>(steps - pixel * PhaseSteps)};
}

std::uint32_t maskKey(std::uint32_t phaseX, std::uint32_t phaseY)
{
    // The x phase fills the upper 16 bits and the y phase the lower 16.
    return phaseX << 16 | phaseY;
}
