#include "effects/DotBatch.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double PhaseSteps = 4096.0;      // sub-pixel phases are told apart to 1/4096 pixel
constexpr int MaxPhasesPerAxis = 16;       // more than this and masks are not worth it
constexpr int MaskMargin = 2;              // pixels measured around the shape's box
constexpr int MaxCount = 255;              // counts live in one 8-bit channel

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

// How logical coordinates land on target pixels.
struct PixelMapping {
    sf::FloatRect viewport;
    sf::Vector2f viewOrigin;
    sf::Vector2f scale;
};

PixelMapping mappingOf(const sf::RenderTarget& target)
{
    const sf::View& view = target.getView();
    const sf::IntRect viewport = target.getViewport(view);
    PixelMapping mapping;
    mapping.viewport = sf::FloatRect(viewport);
    mapping.viewOrigin = view.getCenter() - view.getSize() / 2.0f;
    mapping.scale = sf::Vector2f(static_cast<float>(viewport.width) / view.getSize().x,
                                 static_cast<float>(viewport.height) / view.getSize().y);
    return mapping;
}

double pixelX(const PixelMapping& m, double x) { return m.viewport.left + (x - m.viewOrigin.x) * m.scale.x; }
double pixelY(const PixelMapping& m, double y) { return m.viewport.top + (y - m.viewOrigin.y) * m.scale.y; }
float logicalX(const PixelMapping& m, int px) { return static_cast<float>(m.viewOrigin.x + (px - m.viewport.left) / m.scale.x); }
float logicalY(const PixelMapping& m, int py) { return static_cast<float>(m.viewOrigin.y + (py - m.viewport.top) / m.scale.y); }

std::uint32_t phaseOf(double pixel)
{
    const double phase = pixel - std::floor(pixel);
    return static_cast<std::uint32_t>(std::lround(phase * PhaseSteps)) % static_cast<std::uint32_t>(PhaseSteps);
}

std::uint32_t maskKey(std::uint32_t phaseX, std::uint32_t phaseY)
{
    return phaseX << 16 | phaseY;
}

// One integer coordinate for each sub-pixel phase that integers reach along an
// axis, at least `spacing` apart; empty when there are too many phases.
std::vector<std::pair<int, std::uint32_t>> representatives(int from, int to, int spacing,
                                                           double (*toPixel)(const PixelMapping&, double),
                                                           const PixelMapping& mapping)
{
    std::vector<std::pair<int, std::uint32_t>> chosen;
    std::vector<std::uint32_t> seen;
    int lastChosen = from - spacing;
    for (int c = from; c < to; ++c) {
        const std::uint32_t p = phaseOf(toPixel(mapping, c));
        if (std::find(seen.begin(), seen.end(), p) != seen.end() || c - lastChosen < spacing) {
            continue;
        }
        if (static_cast<int>(chosen.size()) == MaxPhasesPerAxis) {
            return {};
        }
        seen.push_back(p);
        chosen.emplace_back(c, p);
        lastChosen = c;
    }
    return chosen;
}

// The colour left by blending `color` over opaque black 0 to 255 times, as the
// target's own blending does it.
BlendTable measureBlends(sf::Color color)
{
    sf::RenderTexture strip;
    strip.create(MaxCount + 1, 1);
    strip.clear(sf::Color::Black);
    sf::RectangleShape layer;
    layer.setFillColor(color);
    for (int n = 1; n <= MaxCount; ++n) {
        // Pixel x ends up blended x times.
        layer.setPosition(static_cast<float>(n), 0.0f);
        layer.setSize(sf::Vector2f(static_cast<float>(MaxCount + 1 - n), 1.0f));
        strip.draw(layer);
    }
    strip.display();
    const sf::Image image = strip.getTexture().copyToImage();
    BlendTable table;
    table.color = color;
    for (unsigned n = 0; n <= MaxCount; ++n) {
        table.afterBlends.push_back(image.getPixel(n, 0));
    }
    return table;
}

// A box of target pixels, right and bottom exclusive.
struct PixelBox {
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::min();
};

bool isEmpty(const PixelBox& box) { return box.left >= box.right || box.top >= box.bottom; }

void include(PixelBox& box, int x, int y, int width, int height)
{
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x + width);
    box.bottom = std::max(box.bottom, y + height);
}

PixelBox intersection(const PixelBox& a, const PixelBox& b)
{
    return PixelBox{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
}

// One group's share of the texture: the target pixels it covers, where they
// start in the texture, and the box of pixels each count level reaches.
struct GroupArea {
    PixelBox pixels;
    int textureX = 0;
    std::vector<PixelBox> levels;   // levels[k]: pixels covered by more than k dots
};

// Copies pixels into the texture. The graphics library's own update flushes
// all drawing queued so far, which on a software renderer splits the frame in
// two; nothing queued reads this texture, so no flush is needed. The texture
// binding the library expects is put back afterwards.
void uploadWithoutFlush(sf::RenderTarget& target, const sf::Texture& texture, const sf::Uint8* pixels, int width,
                        int height)
{
    target.setActive(true);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture.getNativeHandle());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

// A quad over whole target pixels, textured from the same-sized texture box.
// Its edges lie on pixel boundaries, far from the pixel centres the
// rasteriser samples, so it covers exactly those pixels.
void addQuad(sf::VertexArray& quads, const PixelMapping& m, const PixelBox& box, int textureLeft, int textureTop,
             sf::Color color)
{
    const float x0 = logicalX(m, box.left), x1 = logicalX(m, box.right);
    const float y0 = logicalY(m, box.top), y1 = logicalY(m, box.bottom);
    const float u0 = static_cast<float>(textureLeft), u1 = static_cast<float>(textureLeft + box.right - box.left);
    const float v0 = static_cast<float>(textureTop), v1 = static_cast<float>(textureTop + box.bottom - box.top);
    const sf::Vertex a(sf::Vector2f(x0, y0), color, sf::Vector2f(u0, v0));
    const sf::Vertex b(sf::Vector2f(x1, y0), color, sf::Vector2f(u1, v0));
    const sf::Vertex c(sf::Vector2f(x0, y1), color, sf::Vector2f(u0, v1));
    const sf::Vertex d(sf::Vector2f(x1, y1), color, sf::Vector2f(u1, v1));
    for (const sf::Vertex& corner : {a, b, c, b, d, c}) {
        quads.append(corner);
    }
}

const BlendTable* blendTableFor(const DotBatch& batch, sf::Color color)
{
    for (const BlendTable& table : batch.blendTables) {
        if (table.color == color) {
            return &table;
        }
    }
    return nullptr;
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
    const int left = static_cast<int>(std::ceil(mapping.viewOrigin.x)) + spacing;
    const int top = static_cast<int>(std::ceil(mapping.viewOrigin.y)) + spacing;
    const auto columns = representatives(left, left + static_cast<int>(view.getSize().x) - 3 * spacing, spacing, pixelX, mapping);
    const auto rows = representatives(top, top + static_cast<int>(view.getSize().y) - 3 * spacing, spacing, pixelY, mapping);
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
    for (const auto& column : columns) {
        for (const auto& row : rows) {
            dot.setPosition(static_cast<float>(column.first), static_cast<float>(row.first));
            probe.draw(dot);
        }
    }
    probe.display();
    const sf::Image image = probe.getTexture().copyToImage();
    const int reach = static_cast<int>(std::ceil(diameter * std::max(mapping.scale.x, mapping.scale.y))) + MaskMargin;
    for (const auto& column : columns) {
        for (const auto& row : rows) {
            const int baseX = static_cast<int>(std::floor(pixelX(mapping, column.first)));
            const int baseY = static_cast<int>(std::floor(pixelY(mapping, row.first)));
            DotMask mask;
            bool clipped = false;
            for (int dy = -MaskMargin; dy <= reach; ++dy) {
                for (int dx = -MaskMargin; dx <= reach; ++dx) {
                    const int x = baseX + dx;
                    const int y = baseY + dy;
                    const bool inside = x >= 0 && y >= 0 && x < int(image.getSize().x) && y < int(image.getSize().y);
                    const bool lit = inside && image.getPixel(unsigned(x), unsigned(y)).r != 0;
                    const bool inMargin = dx < 0 || dy < 0 || dx == reach || dy == reach;
                    if (lit && !inMargin) {
                        mask.covered.emplace_back(dx, dy);
                    }
                    // A probe cut by the texture's edge, or reaching into the
                    // margin around its box, is not trusted.
                    clipped = clipped || !inside || (lit && inMargin);
                }
            }
            if (!clipped) {
                batch.masks[maskKey(column.second, row.second)] = mask;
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
    batch.viewport = mapping.viewport;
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

void drawDots(sf::RenderTarget& target, DotBatch& batch, const std::vector<DotGroup>& groups, bool overOpaqueBlack,
              sf::CircleShape& shape)
{
    const PixelMapping mapping = mappingOf(target);
    const PixelBox viewport{static_cast<int>(mapping.viewport.left), static_cast<int>(mapping.viewport.top),
                            static_cast<int>(mapping.viewport.left + mapping.viewport.width),
                            static_cast<int>(mapping.viewport.top + mapping.viewport.height)};
    bool useTables = overOpaqueBlack;
    for (const DotGroup& group : groups) {
        useTables = useTables && blendTableFor(batch, group.color) != nullptr;
    }
    const bool useLayers = !useTables && batch.layerShader != nullptr;

    // Where each dot lands, and the pixels each group can reach.
    std::size_t total = 0;
    for (const DotGroup& group : groups) {
        total += group.positions->size();
    }
    batch.corners.resize(total);
    batch.dotMasks.resize(total);
    std::vector<GroupArea> areas(groups.size());
    int textureWidth = 0;
    int textureHeight = 0;
    for (std::size_t g = 0, dot = 0; g < groups.size(); ++g) {
        GroupArea& area = areas[g];
        for (const sf::Vector2f p : *groups[g].positions) {
            const double px = pixelX(mapping, p.x);
            const double py = pixelY(mapping, p.y);
            const auto mask = batch.masks.find(maskKey(phaseOf(px), phaseOf(py)));
            const bool wholeUnits = p.x == std::floor(p.x) && p.y == std::floor(p.y);
            const bool masked = (useTables || useLayers) && wholeUnits && mask != batch.masks.end();
            batch.dotMasks[dot] = masked ? &mask->second : nullptr;
            batch.corners[dot] = sf::Vector2i(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
            if (masked) {
                for (const sf::Vector2i offset : mask->second.covered) {
                    include(area.pixels, batch.corners[dot].x + offset.x, batch.corners[dot].y + offset.y, 1, 1);
                }
            }
            ++dot;
        }
        // Only pixels inside the viewport are ever drawn.
        area.pixels = intersection(area.pixels, viewport);
        if (!isEmpty(area.pixels)) {
            area.textureX = textureWidth;
            textureWidth += area.pixels.right - area.pixels.left;
            textureHeight = std::max(textureHeight, area.pixels.bottom - area.pixels.top);
        }
    }

    if (textureWidth > 0) {
        // Count, per pixel, the dots that cover it; the groups sit side by side.
        batch.counts.assign(static_cast<std::size_t>(textureWidth * textureHeight), 0);
        for (std::size_t g = 0, dot = 0; g < groups.size(); ++g) {
            const GroupArea& area = areas[g];
            for (const std::size_t end = dot + groups[g].positions->size(); dot < end; ++dot) {
                if (batch.dotMasks[dot] == nullptr) {
                    continue;
                }
                for (const sf::Vector2i offset : batch.dotMasks[dot]->covered) {
                    const int x = batch.corners[dot].x + offset.x;
                    const int y = batch.corners[dot].y + offset.y;
                    if (x < area.pixels.left || x >= area.pixels.right || y < area.pixels.top || y >= area.pixels.bottom) {
                        continue;
                    }
                    std::uint8_t& count = batch.counts[static_cast<std::size_t>(
                        (y - area.pixels.top) * textureWidth + area.textureX + x - area.pixels.left)];
                    count = static_cast<std::uint8_t>(std::min(count + 1, MaxCount));
                }
            }
        }

        // Over black, each pixel's final colour; otherwise its count, in alpha.
        batch.pixels.assign(batch.counts.size() * 4, 0);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            GroupArea& area = areas[g];
            const BlendTable* table = useTables ? blendTableFor(batch, groups[g].color) : nullptr;
            for (int y = area.pixels.top; y < area.pixels.bottom; ++y) {
                const std::size_t rowStart = static_cast<std::size_t>((y - area.pixels.top) * textureWidth + area.textureX);
                for (int x = area.pixels.left; x < area.pixels.right; ++x) {
                    const std::size_t i = rowStart + static_cast<std::size_t>(x - area.pixels.left);
                    const std::uint8_t count = batch.counts[i];
                    if (count == 0) {
                        continue;
                    }
                    if (table != nullptr) {
                        const sf::Color c = table->afterBlends[count];
                        batch.pixels[i * 4] = c.r;
                        batch.pixels[i * 4 + 1] = c.g;
                        batch.pixels[i * 4 + 2] = c.b;
                        batch.pixels[i * 4 + 3] = 255;
                    } else {
                        batch.pixels[i * 4 + 3] = count;
                        if (area.levels.size() < count) {
                            area.levels.resize(count);
                        }
                        include(area.levels[count - 1u], x, y, 1, 1);
                    }
                }
            }
            // Pixels covered by more than k dots are also covered by more than k - 1.
            for (std::size_t k = area.levels.size(); k-- > 1;) {
                const PixelBox upper = area.levels[k];
                if (!isEmpty(upper)) {
                    include(area.levels[k - 1], upper.left, upper.top, upper.right - upper.left, upper.bottom - upper.top);
                }
            }
        }

        sf::Texture& texture = *batch.texture;
        if (texture.getSize().x < unsigned(textureWidth) || texture.getSize().y < unsigned(textureHeight)) {
            texture.create(std::max(texture.getSize().x, unsigned(textureWidth)),
                           std::max(texture.getSize().y, unsigned(textureHeight)));
        }
        uploadWithoutFlush(target, texture, batch.pixels.data(), textureWidth, textureHeight);
        sf::RenderStates states;
        states.texture = &texture;
        sf::VertexArray quads(sf::Triangles);
        if (useTables) {
            // Opaque where covered, fully transparent elsewhere: one draw.
            for (const GroupArea& area : areas) {
                if (!isEmpty(area.pixels)) {
                    addQuad(quads, mapping, area.pixels, area.textureX, 0, sf::Color::White);
                }
            }
            target.draw(quads, states);
        } else {
            states.shader = batch.layerShader.get();
            batch.layerShader->setUniform("counts", sf::Shader::CurrentTexture);
            std::size_t levels = 0;
            for (const GroupArea& area : areas) {
                levels = std::max(levels, area.levels.size());
            }
            for (std::size_t k = 0; k < levels; ++k) {
                quads.clear();
                for (std::size_t g = 0; g < groups.size(); ++g) {
                    const GroupArea& area = areas[g];
                    if (k < area.levels.size()) {
                        const PixelBox& box = area.levels[k];
                        addQuad(quads, mapping, box, area.textureX + box.left - area.pixels.left,
                                box.top - area.pixels.top, groups[g].color);
                    }
                }
                batch.layerShader->setUniform("layer", static_cast<float>(k + 1));
                target.draw(quads, states);
            }
        }
    }

    // The dots without a mask, one by one: blended last, over the others.
    for (std::size_t g = 0, dot = 0; g < groups.size(); ++g) {
        for (const sf::Vector2f p : *groups[g].positions) {
            if (batch.dotMasks[dot++] == nullptr) {
                shape.setPosition(p);
                shape.setFillColor(groups[g].color);
                target.draw(shape);
            }
        }
    }
}
