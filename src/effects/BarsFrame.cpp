#include "effects/BarsFrame.h"

#include "effects/Helpers.h"

namespace {

constexpr float ViewWidth = 800.0f;
constexpr float BarHeight = 130.0f;
constexpr float LineHeight = 10.0f;
constexpr float BorderThickness = 8.0f;
constexpr std::uint16_t AlphaStep = 10;
constexpr std::uint16_t LastAlphaBeforeStep = 249;  // above this the next value is 255
const sf::Color BorderColor(0, 150, 255, 255);
const sf::Color LineColor(100, 100, 255, 255);

// Top edges, in logical pixels, for a given slide.
float topBarY(double offset) { return static_cast<float>(offset - 100.0); }
float bottomBarY(double offset) { return static_cast<float>(575.0 - offset); }
float topLineY(double offset) { return static_cast<float>(offset + 20.0); }
float bottomLineY(double offset) { return static_cast<float>(570.0 - offset); }

}

BarsFrame createBarsFrame()
{
    BarsFrame bars;
    // The outline lies outside the shape, so it fills the view's outermost 8 pixels.
    bars.frameRect.setSize(sf::Vector2f(ViewWidth - 2 * BorderThickness, 600.0f - 2 * BorderThickness));
    bars.frameRect.setPosition(BorderThickness, BorderThickness);
    bars.frameRect.setFillColor(sf::Color(0, 0, 0, 0));
    bars.frameRect.setOutlineColor(BorderColor);
    bars.frameRect.setOutlineThickness(BorderThickness);
    bars.borderBand = sf::VertexArray(sf::Triangles);
    const float bandRects[4][4] = {{0.0f, 0.0f, ViewWidth, BorderThickness},
                                   {0.0f, 600.0f - BorderThickness, ViewWidth, BorderThickness},
                                   {0.0f, BorderThickness, BorderThickness, 600.0f - 2 * BorderThickness},
                                   {ViewWidth - BorderThickness, BorderThickness, BorderThickness, 600.0f - 2 * BorderThickness}};
    for (const auto& r : bandRects) {
        const sf::Vector2f a(r[0], r[1]), b(r[0] + r[2], r[1]), c(r[0], r[1] + r[3]), d(r[0] + r[2], r[1] + r[3]);
        for (const sf::Vector2f& corner : {a, b, c, b, d, c}) {
            bars.borderBand.append(sf::Vertex(corner, BorderColor));
        }
    }
    bars.letterboxBar.setSize(sf::Vector2f(ViewWidth, BarHeight));
    bars.barLine.setSize(sf::Vector2f(ViewWidth, LineHeight));
    return bars;
}

void updateBars(DemoState& state)
{
    state.barAlpha = state.barAlpha <= LastAlphaBeforeStep ? state.barAlpha + AlphaStep : 255;
    state.barOffset += 1.0;
    if (state.barOffset >= BarSlideEnd) {
        state.barOffset = BarSlideEnd;
        state.waveAmplitude = state.waveAmplitude + 1 <= MaxWaveAmplitude ? state.waveAmplitude + 1 : MaxWaveAmplitude;
    }
}

void stepBars(sf::RenderTarget& target, DemoState& state, BarsFrame& bars, bool fast)
{
    updateBars(state);
    const sf::Uint8 alpha = static_cast<sf::Uint8>(state.barAlpha);
    bars.letterboxBar.setFillColor(sf::Color(0, 0, 0, alpha));
    bars.barLine.setFillColor(sf::Color(LineColor.r, LineColor.g, LineColor.b, alpha));
    const sf::RenderStates states = fast ? statesFor(bars.letterboxBar.getFillColor()) : sf::RenderStates::Default;
    bars.letterboxBar.setPosition(0.0f, topBarY(state.barOffset));
    target.draw(bars.letterboxBar, states);
    bars.letterboxBar.setPosition(0.0f, bottomBarY(state.barOffset));
    target.draw(bars.letterboxBar, states);
}

void stepBarLines(sf::RenderTarget& target, const DemoState& state, BarsFrame& bars)
{
    bars.barLine.setPosition(0.0f, topLineY(state.barOffset));
    target.draw(bars.barLine);
    bars.barLine.setPosition(0.0f, bottomLineY(state.barOffset));
    target.draw(bars.barLine);
}

void stepBorder(sf::RenderTarget& target, const BarsFrame& bars, bool fast)
{
    if (fast) {
        target.draw(bars.borderBand);
    } else {
        target.draw(bars.frameRect);
    }
}
