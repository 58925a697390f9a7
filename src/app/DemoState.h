#pragma once

// Every value that lives from one frame to the next. Each field has one
// writer: the frame loop, the cue update, or one effect.

#include "music/MusicPosition.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>

struct DemoState {
    std::uint64_t frameCounter = 1;   // n while the n-th frame is drawn
    double rotationAngle = 0.0;       // radians; 0.02 * (frameCounter - 1)
    double barOffset = 0.0;           // logical pixels the bars have slid in, 0..100
    std::int32_t waveAmplitude = 0;   // logo shear strength, 0..20
    std::uint16_t barAlpha = 0;       // low 8 bits are the bars' alpha
    std::uint16_t titleAlpha = 0;     // low 8 bits are the title card's alpha
    std::uint32_t titleHoldFrames = 0;
    std::int32_t scrollCounter = 1;   // the scroller's phase
    bool mainSceneStarted = false;    // cue flags: once raised, they stay raised
    bool scrollerStarted = false;
    bool finaleRunning = false;       // this frame's position is a finale order
    bool closeCue = false;            // this frame's position closes the demo once it is drawn
    MusicPosition musicPosition = 0;  // rewritten at the start of every frame
    bool dragging = false;
    sf::Vector2i dragOffset{0, 0};    // screen pixels from the window's corner to the mouse
};

constexpr double RotationStep = 0.02;  // radians per frame

// Stores this frame's music position and decides every cue from it: raises
// the main-scene and scroller flags at or after their orders, and says whether
// the finale runs and whether the demo closes after this frame.
void updateCues(DemoState& state, MusicPosition position);

// Frame end: both counters move on by one frame.
void advanceFrameCounters(DemoState& state);
