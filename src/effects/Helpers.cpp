/*
 * Shared arithmetic for the effects: a hue conversion, a turn about y, two perspective projections
 * and the scroller's path. Each function is independent and keeps no state, so they can be called
 * in any order.
 */
#include "effects/Helpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.141592653589793;

// Truncates rather than rounds, so a fraction of 0.5 gives 127, not 128.
sf::Uint8 channelByte(double fraction)
{
    return static_cast<sf::Uint8>(fraction * 255.0);
}

}

Particle particleAt(std::int32_t x, std::int32_t y, std::int32_t z)
{
    Particle point;
    point.x = x;
    point.y = y;
    point.z = z;
    return point;
}

sf::Vector2f glyphPosition(int index, int phase)
{
    const double sway = std::sin(phase / 21.321);
    const double wave = std::cos(((Pi * index) / 180.0) * 10.0 + phase / 10.0);
    const std::int32_t k = 4 * (5 * index - phase) + 800;
    return sf::Vector2f(static_cast<float>(sway * 20.0 + k), static_cast<float>(wave * 18.0 + 520.0));
}

sf::Color hsvToColor(int hue, float saturation, float value)
{
    // The remainder keeps the hue's sign, so -30 stays -30 here and is lifted to 330, which is
    // sector 5 with f = 0.5.
    int h = hue % 360;
    if (h < 0) {
        h += 360;
    }
    const double s = std::clamp(saturation, 0.0f, 1.0f);
    const double v = std::clamp(value, 0.0f, 1.0f);
    const int sector = h / 60;
    // f is how far the hue lies into its 60-degree sector; each case of the switch picks which
    // channels hold v, p, q or t.
    const double f = h / 60.0 - sector;
    const sf::Uint8 vb = channelByte(v);
    const sf::Uint8 pb = channelByte(v * (1.0 - s));
    const sf::Uint8 qb = channelByte(v * (1.0 - s * f));
    const sf::Uint8 tb = channelByte(v * (1.0 - s * (1.0 - f)));
    sf::Color color;
    switch (sector) {
    case 0: color = sf::Color(vb, tb, pb, 255); break;
    case 1: color = sf::Color(qb, vb, pb, 255); break;
    case 2: color = sf::Color(pb, vb, tb, 255); break;
    case 3: color = sf::Color(pb, qb, vb, 255); break;
    case 4: color = sf::Color(tb, pb, vb, 255); break;
    default: color = sf::Color(vb, pb, qb, 255); break;
    }
    return color;
}

Particle rotateAboutY(Particle point, double angle)
{
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    Particle turned;
    // Each turned coordinate is truncated toward zero on its own; y passes through unchanged.
    turned.x = static_cast<std::int32_t>(point.x * cosA + point.z * sinA);
    turned.y = point.y;
    turned.z = static_cast<std::int32_t>(-(point.x * sinA) + point.z * cosA);
    return turned;
}

sf::Vector2i projectStar(Particle star)
{
    const double a = 2.4 * star.z;
    // The depth divisors are truncated to integers first, and only then is the division done in
    // double.
    const std::int32_t dy = static_cast<std::int32_t>(a + 600.0);
    const std::int32_t dx = static_cast<std::int32_t>(a + 800.0);
    return sf::Vector2i(static_cast<std::int32_t>(static_cast<double>(star.x) / dx * 400.0 + 400.0),
                        static_cast<std::int32_t>(static_cast<double>(star.y) / dy * 300.0 + 300.0));
}

sf::Vector2i projectCloudPoint(Particle point)
{
    // The depth offsets are integer sums, so they stay exact before the double division.
    const std::int32_t d = point.z + 500;
    return sf::Vector2i(static_cast<std::int32_t>(static_cast<double>(point.x) / (d + 300) * 150.0 + 150.0),
                        static_cast<std::int32_t>(static_cast<double>(point.y) / (d + 120) * 60.0 + 60.0));
}

sf::RenderStates statesFor(sf::Color fill)
{
    // A fill with alpha 255 is written over the target with no blending.
    return fill.a == 255 ? sf::RenderStates(sf::BlendNone) : sf::RenderStates::Default;
}
