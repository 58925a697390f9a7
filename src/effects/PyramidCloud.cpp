#include "effects/PyramidCloud.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr unsigned CirclePoints = 30;
constexpr float DotRadius = 1.0f;
constexpr int LeftCopyX = -30;    // logical pixels from the cloud's own box
constexpr int RightCopyX = 530;
constexpr int CopyY = -95;        // plus barOffset
constexpr double TopBarTop = -100.0;   // the top bar's rows, relative to barOffset
constexpr double TopBarBottom = 30.0;
const sf::Color LeftTint(255, 180, 180, 50);
const sf::Color RightTint(180, 255, 180, 50);

// One point's two dots, left copy first, each drawn on its own.
void drawDotPair(sf::RenderTarget& target, sf::CircleShape& circle, sf::Vector2f left, sf::Vector2f right)
{
    circle.setPosition(left);
    circle.setFillColor(LeftTint);
    target.draw(circle);
    circle.setPosition(right);
    circle.setFillColor(RightTint);
    target.draw(circle);
}

}

PyramidCloud createPyramidCloud()
{
    PyramidCloud cloud;
    cloud.cloudCircle = sf::CircleShape(0.0f, CirclePoints);
    cloud.cloudCircle.setRadius(DotRadius);
    cloud.pyramidApexes = {particleAt(-300, 200, -300), particleAt(300, 200, -300), particleAt(300, 200, 300),
                           particleAt(-300, 200, 300), particleAt(0, -500, 0)};
    cloud.cloudPoints.resize(CloudPointCount);
    cloud.cloudPoints[0] = particleAt(-300, 200, -300);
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

void prepareCloudBatch(CloudBatch& batch, const sf::RenderTarget& target, const PyramidCloud& cloud)
{
    prepareDotBatch(batch.dots, target, cloud.cloudCircle, {LeftTint, RightTint});
    batch.left.reserve(cloud.cloudPoints.size());
    batch.right.reserve(cloud.cloudPoints.size());
}

void stepPyramidCloud(sf::RenderTarget& target, const DemoState& state, PyramidCloud& cloud, CloudBatch* batch)
{
    sf::CircleShape& circle = cloud.cloudCircle;
    const bool batched = batch != nullptr && dotBatchFits(batch->dots, target, circle);
    if (batched) {
        batch->left.clear();
        batch->right.clear();
    }
    float leftmostRight = std::numeric_limits<float>::max();
    float rightmostLeft = std::numeric_limits<float>::lowest();
    float highest = std::numeric_limits<float>::max();
    float lowest = std::numeric_limits<float>::lowest();
    for (const Particle& point : cloud.cloudPoints) {
        const sf::Vector2i seen = projectCloudPoint(rotateAboutY(point, state.rotationAngle));
        const float top = static_cast<float>(state.barOffset + (seen.y + CopyY));
        const sf::Vector2f left(static_cast<float>(seen.x + LeftCopyX), top);
        const sf::Vector2f right(static_cast<float>(seen.x + RightCopyX), top);
        if (batched) {
            batch->left.push_back(left);
            batch->right.push_back(right);
            rightmostLeft = std::max(rightmostLeft, left.x);
            leftmostRight = std::min(leftmostRight, right.x);
            highest = std::min(highest, top);
            lowest = std::max(lowest, top);
            continue;
        }
        drawDotPair(target, circle, left, right);
    }
    if (!batched) {
        return;
    }
    // Each copy is drawn whole, so the two must not touch: where they would,
    // the dots go one by one, interleaved as above.
    if (rightmostLeft + 2.0f * circle.getRadius() >= leftmostRight) {
        for (std::size_t i = 0; i < batch->left.size(); ++i) {
            drawDotPair(target, circle, batch->left[i], batch->right[i]);
        }
        return;
    }
    // Once the bars are opaque, the cloud lies wholly on the top bar's black.
    const double diameter = 2.0 * circle.getRadius();
    const bool onOpaqueBar = (state.barAlpha & 0xFF) == 255 && highest >= state.barOffset + TopBarTop &&
                             lowest + diameter <= state.barOffset + TopBarBottom;
    drawDots(target, batch->dots, {DotGroup{&batch->left, LeftTint}, DotGroup{&batch->right, RightTint}},
             onOpaqueBar, circle);
}
