#include "effects/PyramidCloud.h"

#include <cstdlib>

namespace {

constexpr unsigned CirclePoints = 30;
constexpr float DotRadius = 1.0f;
constexpr int LeftCopyX = -30;    // logical pixels from the cloud's own box
constexpr int RightCopyX = 530;
constexpr int CopyY = -95;        // plus barOffset
const sf::Color LeftTint(255, 180, 180, 50);
const sf::Color RightTint(180, 255, 180, 50);

Particle apex(std::int32_t x, std::int32_t y, std::int32_t z)
{
    Particle point;
    point.x = x;
    point.y = y;
    point.z = z;
    return point;
}

}

PyramidCloud createPyramidCloud()
{
    PyramidCloud cloud;
    cloud.cloudCircle = sf::CircleShape(0.0f, CirclePoints);
    cloud.cloudCircle.setRadius(DotRadius);
    cloud.pyramidApexes = {apex(-300, 200, -300), apex(300, 200, -300), apex(300, 200, 300),
                           apex(-300, 200, 300), apex(0, -500, 0)};
    cloud.cloudPoints.resize(CloudPointCount);
    cloud.cloudPoints[0] = apex(-300, 200, -300);
    for (std::size_t i = 0; i + 1 < cloud.cloudPoints.size(); ++i) {
        const Particle& corner = cloud.pyramidApexes[static_cast<std::size_t>(std::rand() % 5)];
        const Particle& previous = cloud.cloudPoints[i];
        Particle& next = cloud.cloudPoints[i + 1];
        next.x = (corner.x + previous.x) / 2;
        next.y = (corner.y + previous.y) / 2;
        next.z = (corner.z + previous.z) / 2;
    }
    return cloud;
}

void stepPyramidCloud(sf::RenderTarget& target, const DemoState& state, PyramidCloud& cloud)
{
    sf::CircleShape& circle = cloud.cloudCircle;
    for (const Particle& point : cloud.cloudPoints) {
        const sf::Vector2i seen = projectCloudPoint(rotateAboutY(point, state.rotationAngle));
        const float top = static_cast<float>(state.barOffset + (seen.y + CopyY));
        circle.setPosition(static_cast<float>(seen.x + LeftCopyX), top);
        circle.setFillColor(LeftTint);
        target.draw(circle);
        circle.setPosition(static_cast<float>(seen.x + RightCopyX), top);
        circle.setFillColor(RightTint);
        target.draw(circle);
    }
}
