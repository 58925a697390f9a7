#pragma once

// The title card that fades in, holds and slides off to the right at the
// start, and the finale: the picture fading to black under the signature.

#include "app/DemoState.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

constexpr float TitleY = 300.0f;
constexpr float TitleLastX = 800.0f;         // the card is stepped while it starts at x <= this
constexpr std::uint32_t TitleHoldFrameCount = 200;
constexpr float TitleSlideStep = 3.0f;       // logical pixels per frame
const sf::Vector2f SignaturePosition(500.0f, 400.0f);

struct TitleCard {
    sf::Text titleText;
};

struct Finale {
    sf::RectangleShape fadeRect;   // its alpha is the finale's whole state
};

// The title, centred across the view, fully transparent.
TitleCard createTitleCard(const sf::Font& font);

Finale createFinale();

// True while the title card still starts the frame inside the view's width.
bool titleOnScreen(const TitleCard& title);

// Fades in, holds or slides the title card, then draws it.
void stepTitleCard(sf::RenderTarget& target, DemoState& state, TitleCard& title);

// Darkens the picture by one more step and draws the signature with the
// scroller's text object. Once opaque, the fade is written without blending.
void stepFinale(sf::RenderTarget& target, Finale& finale, sf::Text& scrollerText);
