#pragma once

// The module as the sound output pulls it: a renderer shared between the
// output's own thread, which renders the next samples, and the main thread,
// which looks up which row a heard sample frame belongs to.

#include "music/ModuleRenderer.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

struct ModuleFeed {
    std::mutex lock;            // held while rendering and while looking rows up
    ModuleRenderer renderer;
};

// Renders the next `frames` sample frames of 16-bit interleaved stereo into
// `out` and returns how many were rendered; fewer, down to 0, at the song's end.
std::size_t feedAudio(ModuleFeed& feed, std::int16_t* out, std::size_t frames);
