// Measuring the dots' coverage masks and blend tables once, on a target like
// the one they will be drawn on.

#include "effects/DotBatch.h"
#include "effects/PixelMapping.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxPhasesPerAxis = 16;   // more than this and masks are not worth it
constexpr int MaskMargin = 2;          // pixels measured around the shape's box

// Draws a pixel where its count reaches the layer, in the vertex colour.
const char LayerShaderSource[] =
    "uniform sampler2D counts;"
    "uniform float layer;"
    "void main()"
    "{"
    "    float count = texture2D(counts, gl_TexCoord[0].xy).a * 255.0;"
    "    if (count < layer - 0.5)"
    "        discard;"
    "    gl_FragColor = gl_Color;"
    "}";

struct Representative {
    int logical;       // a whole logical coordinate
    PixelCell cell;    // where it lands
};

// One whole logical coordinate for each sub-pixel phase that whole
// coordinates reach along an axis, at least `spacing` apart; empty when
// there are too many phases.
std::vector<Representative> representatives(int from, int to, int spacing, const AxisMapping& axis)
{
    std::vector<Representative> chosen;
    int lastChosen = from - spacing;
    for (int c = from; c < to; ++c) {
        const PixelCell cell = pixelCell(toPixel(axis, c));
        const bool seen = std::any_of(chosen.begin(), chosen.end(),
                                      [&](const Representative& r) { return r.cell.phase == cell.phase; });
        if (seen || c - lastChosen < spacing) {
            continue;
        }
        if (static_cast<int>(chosen.size()) == MaxPhasesPerAxis) {
            return {};
        }
        chosen.push_back(Representative{c, cell});
        lastChosen = c;
    }
    return chosen;
}

// The colour left by blending `color` over opaque black 0 to 255 times, as the
// target's own blending does it.
BlendTable measureBlends(sf::Color color)
{
    sf::RenderTexture strip;
    strip.create(MaxDotCount + 1, 1);
    strip.clear(sf::Color::Black);
    sf::RectangleShape layer;
    layer.setFillColor(color);
    for (int n = 1; n <= MaxDotCount; ++n) {
        // Pixel x ends up blended x times.
        layer.setPosition(static_cast<float>(n), 0.0f);
        layer.setSize(sf::Vector2f(static_cast<float>(MaxDotCount + 1 - n), 1.0f));
        strip.draw(layer);
    }
    strip.display();
    const sf::Image image = strip.getTexture().copyToImage();
    BlendTable table;
    table.color = color;
    for (unsigned n = 0; n <= MaxDotCount; ++n) {
        table.afterBlends.push_back(image.getPixel(n, 0));
    }
    return table;
}

// The pixels lit around `base` in the probe picture, within `reach`; false
// when the probe was cut by the picture's edge or spilled into the margin
// around its box, which makes it untrustworthy.
bool readMask(const sf::Image& image, sf::Vector2i base, int reach, DotMask& mask)
{
    for (int dy = -MaskMargin; dy <= reach; ++dy) {
        for (int dx = -MaskMargin; dx <= reach; ++dx) {
            const int x = base.x + dx;
            const int y = base.y + dy;
            const bool inside = x >= 0 && y >= 0 && x < int(image.getSize().x) && y < int(image.getSize().y);
            if (!inside) {
                return false;
            }
            const bool lit = image.getPixel(unsigned(x), unsigned(y)).r != 0;
            const bool inMargin = dx < 0 || dy < 0 || dx == reach || dy == reach;
            if (lit && inMargin) {
                return false;
            }
            if (lit) {
                mask.covered.emplace_back(dx, dy);
            }
        }
    }
    return true;
}

}

void prepareDotBatch(DotBatch& batch, const sf::RenderTarget& target, const sf::CircleShape& shape,
                     const std::vector<sf::Color>& colors)
{
    batch = DotBatch{};
    const PixelMapping mapping = mappingOf(target);
    const sf::View& view = target.getView();
    const float diameter = 2.0f * shape.getRadius();
    const int spacing = static_cast<int>(std::ceil(diameter)) + 3;
    const int left = static_cast<int>(std::ceil(mapping.x.viewOrigin)) + spacing;
    const int top = static_cast<int>(std::ceil(mapping.y.viewOrigin)) + spacing;
    const auto columns = representatives(left, left + static_cast<int>(view.getSize().x) - 3 * spacing, spacing, mapping.x);
    const auto rows = representatives(top, top + static_cast<int>(view.getSize().y) - 3 * spacing, spacing, mapping.y);
    if (columns.empty() || rows.empty()) {
        return;
    }

    // Draw the real shape once per pair of phases, on a texture like the target.
    sf::RenderTexture probe;
    if (!probe.create(target.getSize().x, target.getSize().y)) {
        return;
    }
    probe.setView(view);
    probe.clear(sf::Color::Black);
    sf::CircleShape dot = shape;
    dot.setFillColor(sf::Color::White);
    for (const Representative& column : columns) {
        for (const Representative& row : rows) {
            dot.setPosition(static_cast<float>(column.logical), static_cast<float>(row.logical));
            probe.draw(dot);
        }
    }
    probe.display();
    const sf::Image image = probe.getTexture().copyToImage();
    const int reach =
        static_cast<int>(std::ceil(diameter * std::max(mapping.x.scale, mapping.y.scale))) + MaskMargin;
    for (const Representative& column : columns) {
        for (const Representative& row : rows) {
            DotMask mask;
            if (readMask(image, sf::Vector2i(column.cell.pixel, row.cell.pixel), reach, mask)) {
                batch.masks[maskKey(column.cell.phase, row.cell.phase)] = mask;
            }
        }
    }
    for (const sf::Color color : colors) {
        batch.blendTables.push_back(measureBlends(color));
    }
    if (sf::Shader::isAvailable()) {
        batch.layerShader = std::make_unique<sf::Shader>();
        if (!batch.layerShader->loadFromMemory(LayerShaderSource, sf::Shader::Fragment)) {
            batch.layerShader.reset();
        }
    }
    batch.texture = std::make_unique<sf::Texture>();
    batch.targetSize = target.getSize();
    batch.viewCenter = view.getCenter();
    batch.viewSize = view.getSize();
    batch.viewport = sf::FloatRect(target.getViewport(view));
    batch.radius = shape.getRadius();
    batch.ready = !batch.masks.empty();
}

bool dotBatchFits(const DotBatch& batch, const sf::RenderTarget& target, const sf::CircleShape& shape)
{
    const sf::View& view = target.getView();
    return batch.ready && batch.targetSize == target.getSize() && batch.viewCenter == view.getCenter() &&
           batch.viewSize == view.getSize() && view.getRotation() == 0.0f &&
           batch.viewport == sf::FloatRect(target.getViewport(view)) && batch.radius == shape.getRadius() &&
           shape.getOutlineThickness() == 0.0f && shape.getScale() == sf::Vector2f(1.0f, 1.0f) &&
           shape.getRotation() == 0.0f && shape.getOrigin() == sf::Vector2f(0.0f, 0.0f);
}
