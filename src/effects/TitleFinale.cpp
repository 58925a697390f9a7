/*
 * Steps the opening title card and the closing fade to black once per frame, after each has been
 * created once. The title's progress lives partly in DemoState (titleAlpha, titleHoldFrames) and
 * partly in its text's fill colour and position, which titleOnScreen reads. The finale keeps only
 * its rectangle's alpha.
 */
#include "effects/TitleFinale.h"

#include "Assets.h"
#include "effects/Helpers.h"
#include "effects/LogicalView.h"

#include <locale>

namespace {

constexpr std::uint16_t AlphaStep = 10;
constexpr std::uint16_t LastAlphaBeforeStep = 249;  // above this the next value is 255
const sf::Color OpaqueWhite(255, 255, 255, 255);

}

TitleCard createTitleCard(const sf::Font& font)
{
    TitleCard title;
    title.titleText.setString(sf::String(TitleCardText, std::locale()));
    title.titleText.setFont(font);
    const float width = title.titleText.getGlobalBounds().width;
    title.titleText.setPosition(static_cast<float>((LogicalWidth - width) * 0.5), TitleY);
    title.titleText.setFillColor(sf::Color(255, 255, 255, 0));
    return title;
}

Finale createFinale()
{
    Finale finale;
    finale.fadeRect.setSize(sf::Vector2f(LogicalWidth, LogicalHeight));
    finale.fadeRect.setPosition(0.0f, 0.0f);
    finale.fadeRect.setFillColor(sf::Color(0, 0, 0, 0));
    return finale;
}

bool titleOnScreen(const TitleCard& title)
{
    return title.titleText.getPosition().x <= TitleLastX;
}

void stepTitleCard(sf::RenderTarget& target, DemoState& state, TitleCard& title)
{
    sf::Text& text = title.titleText;
    if (text.getFillColor() != OpaqueWhite) {
        // From 0, the alpha goes 10, 20, ..., 250, then 255. The hold count starts on the frame
        // after the text turns opaque, and after 200 held frames the card slides 3 pixels per
        // frame.
        state.titleAlpha = state.titleAlpha <= LastAlphaBeforeStep ? state.titleAlpha + AlphaStep : 255;
        text.setFillColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(state.titleAlpha)));
    } else if (state.titleHoldFrames >= TitleHoldFrameCount) {
        text.move(TitleSlideStep, 0.0f);
    } else {
        state.titleHoldFrames += 1;
    }
    target.draw(text);
}

void stepFinale(sf::RenderTarget& target, Finale& finale, sf::Text& scrollerText)
{
    sf::Color fade = finale.fadeRect.getFillColor();
    if (fade.a != 255) {
        // One alpha step per frame, so 255 frames from clear to opaque.
        fade.a += 1;
    }
    finale.fadeRect.setFillColor(fade);
    target.draw(finale.fadeRect, statesFor(fade));

    // The scroller's text object keeps the signature's string, position and colour after this.
    scrollerText.setString(sf::String(SignatureText, std::locale()));
    scrollerText.setPosition(SignaturePosition);
    scrollerText.setFillColor(sf::Color::White);
    target.draw(scrollerText);
}
