#pragma once

// The music as the clock of pictures rendered off-screen: the module is
// rendered offline, as far as each picture needs, so that picture n (from 1)
// shows the position heard (n - 1) / 60 s after the start, on every run alike.
// A module that cannot be decoded leaves the tune's fixed timing as the clock,
// as it does in the live demo.

#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"
#include "music/Timing.h"

#include <cstddef>
#include <cstdint>

struct OfflineClock {
    ModuleRenderer music;
    bool decoded = false;   // false: the rows follow the tune's fixed timing, and there is no sound
};

// Opens the module to play once at the output rate. False when the bytes are
// no module; the clock then runs on the tune's fixed timing.
bool openOfflineClock(OfflineClock& clock, const void* data, std::size_t size);

// The position picture `frame` (from 1) shows; renders the music on to the
// picture's end. Pictures must be asked for in order.
MusicPosition pictureMusicPosition(OfflineClock& clock, std::uint64_t frame);

// The first picture, from the next one asked for, whose position satisfies
// `holds`; 0 when none does before the song has ended.
std::uint64_t firstPictureWhere(OfflineClock& clock, std::uint64_t from, bool (*holds)(MusicPosition));

// Sample frames the song lasts: as rendered so far once it has ended, or by
// the fixed timing when the module was not decoded.
std::uint64_t songFrames(const OfflineClock& clock);
