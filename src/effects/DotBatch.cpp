// Drawing many dots from their measured coverage masks: counted per pixel,
// then written in one draw over black or blended one count level at a time.

#include "effects/DotBatch.h"
#include "effects/PixelMapping.h"

#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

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

// The counts of all groups side by side in one texture.
struct CountLayout {
    std::vector<GroupArea> areas;
    int width = 0;
    int height = 0;
};

const BlendTable* blendTableFor(const DotBatch& batch, sf::Color color)
{
    for (const BlendTable& table : batch.blendTables) {
        if (table.color == color) {
            return &table;
        }
    }
    return nullptr;
}

// Finds each dot's pixel and mask, and the pixels each group can reach inside
// the viewport. A dot off whole logical units, or at a phase without a mask,
// gets none and is left to the shape.
CountLayout placeDots(DotBatch& batch, const std::vector<DotGroup>& groups, const PixelMapping& mapping,
                      const PixelBox& viewport, bool withMasks)
{
    std::size_t total = 0;
    for (const DotGroup& group : groups) {
        total += group.positions->size();
    }
    batch.corners.resize(total);
    batch.dotMasks.resize(total);
    CountLayout layout;
    layout.areas.resize(groups.size());
    for (std::size_t g = 0, dot = 0; g < groups.size(); ++g) {
        GroupArea& area = layout.areas[g];
        for (const sf::Vector2f p : *groups[g].positions) {
            const PixelCell x = pixelCell(toPixel(mapping.x, p.x));
            const PixelCell y = pixelCell(toPixel(mapping.y, p.y));
            const auto mask = batch.masks.find(maskKey(x.phase, y.phase));
            const bool wholeUnits = p.x == std::floor(p.x) && p.y == std::floor(p.y);
            const bool masked = withMasks && wholeUnits && mask != batch.masks.end();
            batch.dotMasks[dot] = masked ? &mask->second : nullptr;
            batch.corners[dot] = sf::Vector2i(x.pixel, y.pixel);
            if (masked) {
                for (const sf::Vector2i offset : mask->second.covered) {
                    include(area.pixels, x.pixel + offset.x, y.pixel + offset.y, 1, 1);
                }
            }
            ++dot;
        }
        area.pixels = intersection(area.pixels, viewport);
        if (!isEmpty(area.pixels)) {
            area.textureX = layout.width;
            layout.width += area.pixels.right - area.pixels.left;
            layout.height = std::max(layout.height, area.pixels.bottom - area.pixels.top);
        }
    }
    return layout;
}

// Counts, per pixel, the masked dots that cover it.
void countCoverage(DotBatch& batch, const std::vector<DotGroup>& groups, const CountLayout& layout)
{
    batch.counts.assign(static_cast<std::size_t>(layout.width * layout.height), 0);
    for (std::size_t g = 0, dot = 0; g < groups.size(); ++g) {
        const GroupArea& area = layout.areas[g];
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
                    (y - area.pixels.top) * layout.width + area.textureX + x - area.pixels.left)];
                count = static_cast<std::uint8_t>(std::min(count + 1, MaxDotCount));
            }
        }
    }
}

// Over black (`tables`), each covered pixel's final colour; otherwise its
// count in alpha, with the box each count level reaches.
void fillPixels(DotBatch& batch, const std::vector<DotGroup>& groups, CountLayout& layout, bool tables)
{
    batch.pixels.assign(batch.counts.size() * 4, 0);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        GroupArea& area = layout.areas[g];
        const BlendTable* table = tables ? blendTableFor(batch, groups[g].color) : nullptr;
        for (int y = area.pixels.top; y < area.pixels.bottom; ++y) {
            const std::size_t rowStart = static_cast<std::size_t>((y - area.pixels.top) * layout.width + area.textureX);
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
}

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
    const float x0 = toLogical(m.x, box.left), x1 = toLogical(m.x, box.right);
    const float y0 = toLogical(m.y, box.top), y1 = toLogical(m.y, box.bottom);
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

// The finished colours: opaque where covered, fully transparent elsewhere.
void drawColours(sf::RenderTarget& target, const DotBatch& batch, const CountLayout& layout,
                 const PixelMapping& mapping)
{
    sf::RenderStates states;
    states.texture = batch.texture.get();
    sf::VertexArray quads(sf::Triangles);
    for (const GroupArea& area : layout.areas) {
        if (!isEmpty(area.pixels)) {
            addQuad(quads, mapping, area.pixels, area.textureX, 0, sf::Color::White);
        }
    }
    target.draw(quads, states);
}

// Every count level blended on its own: level k over the pixels covered by at
// least k dots, so each pixel is blended exactly as often as dots cover it.
void drawLevels(sf::RenderTarget& target, const DotBatch& batch, const std::vector<DotGroup>& groups,
                const CountLayout& layout, const PixelMapping& mapping)
{
    sf::RenderStates states;
    states.texture = batch.texture.get();
    states.shader = batch.layerShader.get();
    batch.layerShader->setUniform("counts", sf::Shader::CurrentTexture);
    std::size_t levels = 0;
    for (const GroupArea& area : layout.areas) {
        levels = std::max(levels, area.levels.size());
    }
    sf::VertexArray quads(sf::Triangles);
    for (std::size_t k = 0; k < levels; ++k) {
        quads.clear();
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const GroupArea& area = layout.areas[g];
            if (k < area.levels.size()) {
                const PixelBox& box = area.levels[k];
                addQuad(quads, mapping, box, area.textureX + box.left - area.pixels.left, box.top - area.pixels.top,
                        groups[g].color);
            }
        }
        batch.layerShader->setUniform("layer", static_cast<float>(k + 1));
        target.draw(quads, states);
    }
}

}

void drawDots(sf::RenderTarget& target, DotBatch& batch, const std::vector<DotGroup>& groups, bool overOpaqueBlack,
              sf::CircleShape& shape)
{
    const PixelMapping mapping = mappingOf(target);
    const sf::IntRect viewportRect = target.getViewport(target.getView());
    const PixelBox viewport{viewportRect.left, viewportRect.top, viewportRect.left + viewportRect.width,
                            viewportRect.top + viewportRect.height};
    bool useTables = overOpaqueBlack;
    for (const DotGroup& group : groups) {
        useTables = useTables && blendTableFor(batch, group.color) != nullptr;
    }
    const bool useLayers = !useTables && batch.layerShader != nullptr;

    CountLayout layout = placeDots(batch, groups, mapping, viewport, useTables || useLayers);
    if (layout.width > 0) {
        countCoverage(batch, groups, layout);
        fillPixels(batch, groups, layout, useTables);
        sf::Texture& texture = *batch.texture;
        if (texture.getSize().x < unsigned(layout.width) || texture.getSize().y < unsigned(layout.height)) {
            texture.create(std::max(texture.getSize().x, unsigned(layout.width)),
                           std::max(texture.getSize().y, unsigned(layout.height)));
        }
        uploadWithoutFlush(target, texture, batch.pixels.data(), layout.width, layout.height);
        if (useTables) {
            drawColours(target, batch, layout, mapping);
        } else {
            drawLevels(target, batch, groups, layout, mapping);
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
