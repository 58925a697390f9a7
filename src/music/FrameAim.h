#pragma once

// The frame's aim: the sound a picture must show is the sound heard while the
// picture is on screen, not when its frame read the position. Between the two
// lie the drawing and the display (on software OpenGL at 1080p 20 to 35 ms,
// with a GPU about a frame of the window's cap), and a picture stays up until
// the next one replaces it. The aim learns, from the frames just shown, how
// long it is from a frame's read to the middle of its time on screen, and puts
// each frame's position that far ahead of the sound heard at its read: a beat
// then falls, on average, on the picture that is up when it is heard, neither
// early nor late by more than half a frame.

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

constexpr AudioFrames NotShown = -1;

struct FrameAim {
    std::array<AudioFrames, FrameAimHistory> paths{};   // the last frames' time from read to the middle of their time on screen
    std::size_t remembered = 0;                          // how many of `paths` hold a frame's
    std::size_t next = 0;                                // where the next frame's goes
    AudioFrames lastReadAt = NotShown;                   // the frame on screen now: its read and when it was shown
    AudioFrames lastShownAt = NotShown;
    AudioFrames lead = 0;                                // how far ahead the next frame is aimed; 0 before two are shown
    AudioFrames aimed = 0;                               // the last frame's answer: never decreases
};

// Learns from the frame just shown: it read the position at `readAt` and
// reached the screen at `shownAt` (steady clock, audio frames, at the end of
// the window's display), which ends the time on screen of the frame before
// it. The lead is the median of the paths remembered, so that one slow frame
// does not throw it, and never more than the shortest of them plus one frame,
// so that a stall (frames that took long, then none that do) puts no picture
// more than a frame ahead of its sound once frames are quick again.
void learnFramePath(FrameAim& aim, AudioFrames readAt, AudioFrames shownAt, const FrameAimLimits& limits);

// The audio frame a frame reading `heard` now will be seen with: `heard` plus
// the lead, and never before an earlier frame's answer.
AudioFrames aimAtSeen(FrameAim& aim, AudioFrames heard);
