#pragma once

// Start-up pieces shared by the demo and the tools that render it.

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

constexpr unsigned WindowWidth = 1920;   // asked for whatever the desktop runs
constexpr unsigned WindowHeight = 1080;
constexpr int ExitStartupFailure = 1;

// The graphics resources made from the embedded data, owned by the program
// for its whole run; destroyed in reverse: the shader, the logo, the font.
struct EmbeddedResources {
    sf::Font font;
    sf::Texture logoTexture;
    sf::Shader waveShader;
};

enum class LoadResult { Loaded, FontFailed, LogoFailed };

// Loads the font, then the logo texture, then the wave shader, stopping at
// the first of the two that cannot be decoded. A shader that cannot be built
// is no failure: the logo is then drawn unbent.
LoadResult loadEmbeddedResources(EmbeddedResources& resources);

// A connection to the display, opened first because the graphics library
// aborts the process when it cannot open one, and held for the program's run:
// a bare X server (Xvfb, or xinit with no other client) resets when its last
// client leaves, and the graphics library's own connection, made during that
// reset, would fail. Closed when the record goes.
struct DisplayHold {
    DisplayHold() = default;
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;
    ~DisplayHold();

    bool available = false;
    void* connection = nullptr;   // X11's Display; none on Windows, which always has a desktop
};

// Opens the connection into `hold`, trying again for a moment when a server
// drops it as it resets; false when there is no display.
bool holdDisplay(DisplayHold& hold);
