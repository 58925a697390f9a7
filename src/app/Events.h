#pragma once

#include "app/DemoState.h"

#include <SFML/Graphics/RenderWindow.hpp>

// Drains the window's event queue: a close request or Escape (held at the
// moment any event arrives) closes the window; any mouse button drags it.
void handleEvents(sf::RenderWindow& window, DemoState& state);
