#include "effects/Scroller.h"

#include "Assets.h"
#include "effects/Helpers.h"

#include <locale>

Scroller createScroller(const sf::Font& font)
{
    Scroller scroller;
    scroller.scrollerText.setFillColor(sf::Color(255, 255, 255, 255));
    scroller.scrollerText.setFont(font);
    return scroller;
}

int scrollerHue(int i, std::int32_t scrollCounter)
{
    return (i + 2 * scrollCounter) % HueDegrees;
}

void stepScroller(sf::RenderTarget& target, DemoState& state, Scroller& scroller)
{
    sf::Text& text = scroller.scrollerText;
    const std::locale locale;
    for (int i = 0; ScrollerMessage[i] != '\0'; ++i) {
        text.setString(sf::String(ScrollerMessage[i], locale));
        text.setPosition(glyphPosition(i + 1, state.scrollCounter));
        text.setFillColor(hsvToColor(scrollerHue(i, state.scrollCounter), ScrollerSaturation, ScrollerValue));
        target.draw(text);
    }
    // Adds exactly 1 for every counter value the demo reaches.
    state.scrollCounter = static_cast<std::int32_t>(state.scrollCounter + 1.5);
}
