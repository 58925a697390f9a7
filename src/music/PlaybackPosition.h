#pragma once

// Turns the sample frames played so far into the order and row being heard.

#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"
#include "music/Timing.h"

#include <cstdint>

struct HeardClock {
    std::uint64_t heardFrame = 0;   // sample frames heard; never decreases
    MusicPosition furthest = 0;     // the latest position answered
};

// The order and row heard once `playedFrames` sample frames have been played,
// looked up among the rows the renderer has rendered. Beyond those (a device
// that stalled, its sound left for it to play when it comes back, while the
// clock runs on), the rows go on from the last one rendered at the tune's
// fixed timing. A reading below an earlier one (a device's clock can step
// back by a buffer) is ignored, and so is a row before one answered already
// (the fixed timing and the rows rendered later may place a row's start a
// few sample frames apart either way), so the answer never moves backwards;
// past the song's end it stays on the last row.
MusicPosition heardPosition(HeardClock& clock, const ModuleRenderer& renderer, std::uint64_t playedFrames);

// Where the tune's fixed timing puts a sample frame, without the module: its
// rows one after the other at the tune's speed and tempo, holding the last row
// after the end. It keeps the demo's timeline running when the module cannot
// be played at all.
MusicPosition nominalPosition(std::uint64_t frame, std::uint32_t rate);

// Sample frames the whole tune lasts by its fixed timing.
std::uint64_t nominalSongFrames(std::uint32_t rate);

// A device's 32-bit position counter, which wraps, followed into 64 bits.
struct WrappingCounter {
    std::uint32_t lastRaw = 0;
    std::int64_t value = 0;
};

// The counter's whole value after a new raw reading: the difference from the
// last one, taken modulo 2^32 and read as signed, moves it on past a wrap, and
// back by a device's small step back.
std::int64_t followCounter(WrappingCounter& counter, std::uint32_t raw);
