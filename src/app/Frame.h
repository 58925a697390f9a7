#pragma once

// The drawables every effect owns, and one frame's picture: the clear, the
// cues of this frame's music position, then the drawing steps in their fixed
// order. The demo, the capture and the tests all draw their frames with it,
// on any render target: the window, or an off-screen texture.

#include "app/DemoState.h"
#include "app/Startup.h"
#include "effects/BarsFrame.h"
#include "effects/Logo.h"
#include "effects/PyramidCloud.h"
#include "effects/Scroller.h"
#include "effects/Starfield.h"
#include "effects/TitleFinale.h"
#include "music/MusicPosition.h"

#include <SFML/Graphics/RenderTarget.hpp>

// In the order start-up makes them, which is the order in which they take
// their random numbers: the stars before the cloud.
struct Scene {
    Logo logo;
    Finale finale;
    BarsFrame bars;
    Starfield starfield;
    Scroller scroller;
    TitleCard title;
    PyramidCloud cloud;
};

// Lets every effect build its drawables and records, in start-up order, from
// rand()'s unseeded sequence whatever drew from it before: every program that
// makes the scene gets the same stars and cloud. The cloud is drawn dot by dot
// until prepareCloudBatch is given its target.
Scene createScene(EmbeddedResources& resources);

// Everything one frame draws, from the clear to the border, with the cues of
// `position`. Whether the demo closes after it is left in `state.closeCue`.
void drawFrame(sf::RenderTarget& target, DemoState& state, Scene& scene, MusicPosition position);
