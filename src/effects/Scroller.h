#pragma once

// The long message, one character at a time, along a swaying wave path low in
// the view, in rainbow colours that shift along the line and from frame to
// frame. Its text object also serves the finale's signature.

#include "app/DemoState.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

constexpr float ScrollerSaturation = 0.7f;
constexpr float ScrollerValue = 1.0f;
constexpr int HueDegrees = 360;

struct Scroller {
    sf::Text scrollerText;   // character size 30: 20 pixels per character
};

Scroller createScroller(const sf::Font& font);

// Hue of message character `i` (counted from 0) at a given scroll counter.
int scrollerHue(int i, std::int32_t scrollCounter);

// Draws the message, character by character, then advances the scroll
// counter. Characters that cannot reach the target's view are not drawn; the
// text object ends the step as the last character left it.
void stepScroller(sf::RenderTarget& target, DemoState& state, Scroller& scroller);
