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

// How far the dots' corners reach: the left copy to the right, the right copy
// to the left, and both up and down.
struct DotExtent {
    float rightmostLeft = std::numeric_limits<float>::lowest();
    float leftmostRight = std::numeric_limits<float>::max();
    float highest = std::numeric_limits<float>::max();
    float lowest = std::numeric_limits<float>::lowest();
};

// Turns and projects every point, notes where its two dots go, and returns
// how far they reach.
DotExtent placeDots(CloudBatch& batch, const DemoState& state, const std::vector<Particle>& points)
{
    batch.left.clear();
    batch.right.clear();
    DotExtent extent;
    for (const Particle& point : points) {
        const sf::Vector2i seen = projectCloudPoint(rotateAboutY(point, state.rotationAngle));
        const float top = static_cast<float>(state.barOffset + (seen.y + CopyY));
        batch.left.emplace_back(static_cast<float>(seen.x + LeftCopyX), top);
        batch.right.emplace_back(static_cast<float>(seen.x + RightCopyX), top);
        extent.rightmostLeft = std::max(extent.rightmostLeft, batch.left.back().x);
        extent.leftmostRight = std::min(extent.leftmostRight, batch.right.back().x);
        extent.highest = std::min(extent.highest, top);
        extent.lowest = std::max(extent.lowest, top);
    }
    return extent;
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

void prepareCloudBatch(PyramidCloud& cloud, const sf::RenderTarget& target)
{
    prepareDotBatch(cloud.batch.dots, target, cloud.cloudCircle, {LeftTint, RightTint});
    cloud.batch.left.reserve(cloud.cloudPoints.size());
    cloud.batch.right.reserve(cloud.cloudPoints.size());
}

void stepPyramidCloud(sf::RenderTarget& target, const DemoState& state, PyramidCloud& cloud)
{
    sf::CircleShape& circle = cloud.cloudCircle;
    CloudBatch& batch = cloud.batch;
    const DotExtent extent = placeDots(batch, state, cloud.cloudPoints);
    const float diameter = 2.0f * circle.getRadius();
    // Each copy is drawn whole by the batch, so the two must not touch: where
    // they would, and without a batch, the dots go one by one, interleaved.
    const bool copiesApart = extent.rightmostLeft + diameter < extent.leftmostRight;
    if (!dotBatchFits(batch.dots, target, circle) || !copiesApart) {
        for (std::size_t i = 0; i < batch.left.size(); ++i) {
            drawDotPair(target, circle, batch.left[i], batch.right[i]);
        }
        return;
    }
    // Once the bars are opaque, the cloud lies wholly on the top bar's black.
    const bool onOpaqueBar = (state.barAlpha & 0xFF) == 255 && extent.highest >= state.barOffset + TopBarTop &&
                             extent.lowest + diameter <= state.barOffset + TopBarBottom;
    drawDots(target, batch.dots, {DotGroup{&batch.left, LeftTint}, DotGroup{&batch.right, RightTint}},
             onOpaqueBar, circle);
}
