#pragma once

// Turns the sample frames played so far into the order and row being heard.

#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"
#include "music/Timing.h"

#include <cstdint>

struct HeardClock {
    std::uint64_t heardFrame = 0;   // sample frames heard; never decreases
};

// The order and row heard once `playedFrames` sample frames have been played,
// looked up among the rows the renderer has rendered. A reading below an
// earlier one (a device's clock can step back by a buffer) is ignored, so the
// answer never moves backwards; past the song's end it stays on the last row.
MusicPosition heardPosition(HeardClock& clock, const ModuleRenderer& renderer, std::uint64_t playedFrames);

// A sound output's played count watched beside the steady clock (both in
// sample frames). While the count moves with the clock it is the frame heard.
// Once it has stood still for longer than `stallFrames` before the song's end
// (a headset unplugged, a sound server stopped or frozen), or has gained on
// the clock by more than `aheadFrames` (a device that lost its server and
// counts its buffers as played as fast as they come), the clock carries on
// from the last frame the count plausibly reached, for good, so that the cues
// keep their pace.
struct OutputWatch {
    std::uint64_t played = 0;          // highest plausible count read
    std::uint64_t clockAtAdvance = 0;  // the clock when the count last rose
    std::int64_t leastLead = 0;        // lowest count minus clock read: both start at 0
    bool onClock = false;              // the count has failed: the clock leads
};

// The frame heard, given a new reading of the count and of the clock; with
// `songHeard` (the whole song has been played) a count that stops is no stall.
std::uint64_t watchOutput(OutputWatch& watch, std::uint64_t played, std::uint64_t clock, std::uint64_t stallFrames,
                          std::uint64_t aheadFrames, bool songHeard);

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
