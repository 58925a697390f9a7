#pragma once

// The 800 x 600 drawing space of every effect (origin top left, x right, y
// down), shown in the middle three quarters of the window's width at full
// height: a 4:3 area on a 16:9 screen, the side bands left black.

#include <SFML/Graphics/View.hpp>

constexpr float LogicalWidth = 800.0f;
constexpr float LogicalHeight = 600.0f;

sf::View makeLogicalView();
