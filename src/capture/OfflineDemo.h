#pragma once

// The demo rendered off-screen, picture by picture, with the same start-up
// and frame as the live program, clocked by the music rendered offline.

#include "app/DemoState.h"
#include "app/Frame.h"
#include "app/Startup.h"
#include "music/OfflineClock.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdint>

struct OfflineDemo {
    sf::RenderTexture target;
    EmbeddedResources resources;
    Scene scene;
    OfflineClock clock;
    DemoState state;
    std::uint64_t frame = 0;   // the picture last drawn, from 1; 0 before the first
};

// A module that cannot be decoded is no failure: the clock then runs on the
// tune's fixed timing (`clock.decoded` says which).
enum class OfflineStart { Ready, NoTexture, FontFailed, LogoFailed };

// Starts the demo as the live program does, with the same scene. The target is
// the picture of a fullscreen window of `windowSize` (the 800 x 600 view in the
// middle three quarters of its width at full height, as the window shows it,
// with the cloud's masks measured on it), or, with `logicalSize`, the
// 800 x 600 view itself at one pixel per unit. With `batched` the cloud's dots
// are drawn all at once, as the demo draws them; without, one by one: the
// reference for checks and timings.
OfflineStart startOfflineDemo(OfflineDemo& demo, bool logicalSize, bool batched,
                              sf::Vector2u windowSize = sf::Vector2u(WindowWidth, WindowHeight));

// Draws the next picture into the target; `state` then holds that picture's
// values, and `state.closeCue` whether the demo closes after it.
void drawNextPicture(OfflineDemo& demo);

// The picture last drawn, as RGBA rows from the bottom up (OpenGL's order),
// into `rgba` (4 x width x height bytes): one copy, where the texture's
// copyToImage makes three in fresh memory and flips the rows on the way.
// False when the target cannot be made current or OpenGL reports an error:
// `rgba` then holds whatever it held before.
bool readBackPicture(OfflineDemo& demo, std::uint8_t* rgba);
