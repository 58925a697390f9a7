#pragma once

// The frame's aim: the sound a picture must show is the sound heard when the
// picture reaches the screen, not when its frame read the position. Between
// the two lie the drawing and the display (on software OpenGL at 1080p 20 to
// 35 ms, with a GPU about a frame of the window's cap). The aim learns that
// path from the frames just shown and puts each frame's position that far
// ahead of the sound heard at its read.

#include "music/MusicClock.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The frames the aim remembers: a quarter of a second at the window's cap.
constexpr std::size_t FrameAimHistory = 15;

struct FrameAimLimits {
    AudioFrames oneFrame;      // a picture's length at the window's cap: the most a stall may push a picture ahead
    AudioFrames longestLead;   // no path is believed to be longer than this
};

// The limits the demo aims with, at `rate` sample frames per second.
FrameAimLimits frameAimLimits(std::int32_t rate);

struct FrameAim {
    std::array<AudioFrames, FrameAimHistory> paths{};   // the last frames' time from read to shown, oldest overwritten
    std::size_t remembered = 0;                          // how many of `paths` hold a frame's
    std::size_t next = 0;                                // where the next frame's goes
    AudioFrames lead = 0;                                // how far ahead the next frame is aimed; 0 before any is shown
    AudioFrames aimed = 0;                               // the last frame's answer: never decreases
};

// Learns the path of the frame just shown: it read the position at `readAt`
// and was on screen at `shownAt` (steady clock, audio frames). The lead is the
// median of the paths remembered, so that one slow frame does not throw it,
// and never more than the shortest of them plus one frame, so that a stall
// (frames that took long, then none that do) puts no picture more than a
// frame ahead of its sound once frames are quick again.
void learnFramePath(FrameAim& aim, AudioFrames readAt, AudioFrames shownAt, const FrameAimLimits& limits);

// The audio frame a frame reading `heard` now will be seen with: `heard` plus
// the lead, and never before an earlier frame's answer.
AudioFrames aimAtSeen(FrameAim& aim, AudioFrames heard);
