#pragma once

// Renders the module with libopenmpt and remembers the first sample frame of
// every row it renders, so that a sample frame can be turned back into the
// order and row that were playing at that moment.

#include "music/MusicPosition.h"
#include "music/Timing.h"

#include <libopenmpt/libopenmpt.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int OutputChannels = 2;           // interleaved stereo

struct RowStart {
    std::uint64_t frame;       // first sample frame of the row
    MusicPosition position;
};

struct ModuleRenderer {
    std::unique_ptr<openmpt::module> module;
    std::int32_t rate = OutputRate;     // sample frames per second
    std::uint64_t renderedFrames = 0;
    bool ended = false;                 // the song has ended; nothing more renders
    std::vector<RowStart> rowStarts;    // in rendering order, never empty once open
};

// Opens the module from memory, to play once at `rate` sample frames per
// second and stop at its end. Returns false (and leaves the renderer closed)
// when the bytes are not a module.
bool openModule(ModuleRenderer& renderer, const void* data, std::size_t size, std::int32_t rate);

// Renders up to `frames` sample frames of 16-bit interleaved stereo into `out`
// and returns how many were rendered; fewer only at the song's end.
std::size_t renderFrames(ModuleRenderer& renderer, std::int16_t* out, std::size_t frames);

// Renders and discards audio until `frame` sample frames have been rendered
// or the song has ended.
void renderUntil(ModuleRenderer& renderer, std::uint64_t frame);

// The order and row playing at a sample frame already rendered; past the
// song's end, its last row.
MusicPosition positionAtFrame(const ModuleRenderer& renderer, std::uint64_t frame);
