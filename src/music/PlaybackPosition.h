#pragma once

// Turns the sample frames played so far into the order and row being heard.

#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"

#include <cstdint>

struct HeardClock {
    std::uint64_t heardFrame = 0;   // sample frames heard; never decreases
};

// The order and row heard once `playedFrames` sample frames have been played,
// looked up among the rows the renderer has rendered. A reading below an
// earlier one (a device's clock can step back by a buffer) is ignored, so the
// answer never moves backwards; past the song's end it stays on the last row.
MusicPosition heardPosition(HeardClock& clock, const ModuleRenderer& renderer, std::uint64_t playedFrames);
