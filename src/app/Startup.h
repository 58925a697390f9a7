#pragma once

// Start-up pieces shared by the demo and the tools that render it.

#include <SFML/Graphics/View.hpp>

constexpr unsigned WindowWidth = 1920;   // asked for whatever the desktop runs
constexpr unsigned WindowHeight = 1080;
constexpr unsigned FrameRateLimit = 60;  // frames per second
constexpr float LogicalWidth = 800.0f;   // the effects' drawing space
constexpr float LogicalHeight = 600.0f;
constexpr int ExitStartupFailure = 1;

// The 800 x 600 drawing space, shown in the middle three quarters of the
// window's width at full height (a 4:3 area on a 16:9 screen).
sf::View makeLogicalView();

// True when a connection to the display can be opened. The graphics library
// aborts the process when it cannot open one, so this is asked first.
bool displayAvailable();

// Hides the console window the program was started from, where there is one.
void hideConsole();
