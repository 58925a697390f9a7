/*
 * Builds the border's triangles once and reuses two rectangles, each drawn twice per frame, for
 * the bars and their lines. stepBars advances the shared state through updateBars before drawing.
 * stepBarLines reads the same offset and the line colour stepBars set last, so within a frame
 * stepBars runs first.
 */
#include "effects/BarsFrame.h"

#include "effects/Helpers.h"
#include "effects/LogicalView.h"

namespace {

constexpr float BarHeight = 130.0f;
constexpr float LineHeight = 10.0f;
constexpr std::uint16_t AlphaStep = 10;
// From 0, alpha climbs 10, 20 up to 250, then jumps to 255, so it never passes 255 before the
// narrowing to sf::Uint8.
constexpr std::uint16_t LastAlphaBeforeStep = 249;  // above this the next value is 255
const sf::Color BorderColor(0, 150, 255, 255);
const sf::Color LineColor(100, 100, 255, 255);

// Top edges, in logical pixels, for a given slide.
float topBarY(double offset) { return static_cast<float>(offset - 100.0); }
// At the end of the slide (offset 100), the top bar spans 0 to 30, the bottom bar starts at 475,
// and the lines sit at 120 and 470.
float bottomBarY(double offset) { return static_cast<float>(575.0 - offset); }
float topLineY(double offset) { return static_cast<float>(offset + 20.0); }
float bottomLineY(double offset) { return static_cast<float>(570.0 - offset); }

}

BarsFrame createBarsFrame()
{
    BarsFrame bars;
    bars.frameBand = sf::VertexArray(sf::Triangles);
    // The side strips run between the top and bottom strips, so no corner is covered twice.
    const float side = LogicalHeight - 2 * BorderThickness;
    const sf::FloatRect strips[] = {
        {0.0f, 0.0f, LogicalWidth, BorderThickness},
        {0.0f, LogicalHeight - BorderThickness, LogicalWidth, BorderThickness},
        {0.0f, BorderThickness, BorderThickness, side},
        {LogicalWidth - BorderThickness, BorderThickness, BorderThickness, side}};
    for (const sf::FloatRect& r : strips) {
        const sf::Vector2f a(r.left, r.top), b(r.left + r.width, r.top);
        const sf::Vector2f c(r.left, r.top + r.height), d(r.left + r.width, r.top + r.height);
        // Each strip is two triangles, a-b-c and b-d-c: six vertices each, 24 for the four strips.
        for (const sf::Vector2f& corner : {a, b, c, b, d, c}) {
            bars.frameBand.append(sf::Vertex(corner, BorderColor));
        }
    }
    bars.letterboxBar.setSize(sf::Vector2f(LogicalWidth, BarHeight));
    bars.barLine.setSize(sf::Vector2f(LogicalWidth, LineHeight));
    return bars;
}

void updateBars(DemoState& state)
{
    state.barAlpha = state.barAlpha <= LastAlphaBeforeStep ? state.barAlpha + AlphaStep : 255;
    state.barOffset += 1.0;
    // The offset is clamped at exactly BarSlideEnd; only from then on does the wave strength grow,
    // by one per frame up to MaxWaveAmplitude.
    if (state.barOffset >= BarSlideEnd) {
        state.barOffset = BarSlideEnd;
        state.waveAmplitude = state.waveAmplitude + 1 <= MaxWaveAmplitude ? state.waveAmplitude + 1 : MaxWaveAmplitude;
    }
}

void stepBars(sf::RenderTarget& target, DemoState& state, BarsFrame& bars)
{
    updateBars(state);
    const sf::Uint8 alpha = static_cast<sf::Uint8>(state.barAlpha);
    bars.letterboxBar.setFillColor(sf::Color(0, 0, 0, alpha));
    // The line fades with the same alpha as the bars, and stepBarLines draws it in this colour.
    bars.barLine.setFillColor(sf::Color(LineColor.r, LineColor.g, LineColor.b, alpha));
    // Both bars share one fill colour, so one set of states serves both draws.
    const sf::RenderStates states = statesFor(bars.letterboxBar.getFillColor());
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

void stepBorder(sf::RenderTarget& target, const BarsFrame& bars)
{
    target.draw(bars.frameBand);
}
