#include "effects/Scroller.h"

#include "Assets.h"
#include "effects/Helpers.h"

#include <locale>

Scroller createScroller(const sf::Font& font)
{
    Scroller scroller;
    scroller.scrollerText.setFillColor(sf::Color(255, 255, 255, 255));
    scroller.scrollerText.setFont(font);
    // The font rasterises a glyph into its texture the first time it is
    // asked for, beside the glyphs before it, and smooth sampling lets
    // neighbours touch a glyph's edge pixels. Asking for the message's glyphs
    // now, in order, lays the texture out the same however the characters
    // later come into view.
    for (int i = 0; ScrollerMessage[i] != '\0'; ++i) {
        font.getGlyph(static_cast<unsigned char>(ScrollerMessage[i]), scroller.scrollerText.getCharacterSize(), false);
    }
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
    // A character's glyph stays within one character size of its position.
    const float reach = static_cast<float>(text.getCharacterSize());
    const sf::View& view = target.getView();
    const float viewLeft = view.getCenter().x - view.getSize().x / 2.0f - reach;
    const float viewRight = view.getCenter().x + view.getSize().x / 2.0f + reach;
    for (int i = 0; ScrollerMessage[i] != '\0'; ++i) {
        const sf::Vector2f position = glyphPosition(i + 1, state.scrollCounter);
        // The last character is always set and drawn, so that the text
        // object ends the step as drawing every character would leave it.
        const bool last = ScrollerMessage[i + 1] == '\0';
        if (!last && (position.x < viewLeft || position.x > viewRight)) {
            continue;
        }
        text.setString(sf::String(ScrollerMessage[i], locale));
        text.setPosition(position);
        text.setFillColor(hsvToColor(scrollerHue(i, state.scrollCounter), ScrollerSaturation, ScrollerValue));
        target.draw(text);
    }
    // Adds exactly 1 for every counter value the demo reaches.
    state.scrollCounter = static_cast<std::int32_t>(state.scrollCounter + 1.5);
}
