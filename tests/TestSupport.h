#pragma once

// Shared pieces of the tests that draw: the embedded font, logo and shader
// loaded once, and pixel queries on an off-screen texture.

#include "Assets.h"
#include "app/Startup.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <functional>

inline EmbeddedResources& loadedAssets()
{
    static EmbeddedResources* assets = [] {
        auto* loaded = new EmbeddedResources;
        EXPECT_EQ(LoadResult::Loaded, loadEmbeddedResources(*loaded));
        return loaded;
    }();
    return *assets;
}

// The picture `draw` leaves on a fresh `width` x 600 texture cleared to
// `background`, with the default view (one logical unit per pixel).
inline sf::Image render(const std::function<void(sf::RenderTarget&)>& draw, sf::Color background = sf::Color::Black,
                        unsigned width = 800)
{
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(width, 600));
    target.clear(background);
    draw(target);
    target.display();
    return target.getTexture().copyToImage();
}

// Counts the pixels in [left, right) x [top, bottom) for which `match` holds.
inline int countPixels(const sf::Image& image, int left, int top, int right, int bottom,
                       const std::function<bool(sf::Color)>& match)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += match(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y))) ? 1 : 0;
        }
    }
    return count;
}

inline bool sameRgb(sf::Color a, sf::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
