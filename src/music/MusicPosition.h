#pragma once

// The module's playing position as the audio layer reports it, and the cue
// tests made on it: the timeline of the demo's scenes.

#include <cstdint>

// Order number (index into the order list) in the low 16 bits, row number
// within that order's pattern in the high 16 bits; both unsigned.
using MusicPosition = std::uint32_t;

constexpr std::uint16_t MainSceneOrder = 2;
constexpr std::uint16_t ScrollerOrder = 3;
constexpr std::uint16_t LastQuietOrder = 24;  // the finale runs on every later order
constexpr std::uint16_t CloseOrder = 26;
constexpr std::uint16_t CloseRow = 62;
constexpr std::uint16_t BeatRowSpacing = 8;

// Builds a position from its order and row.
MusicPosition makeMusicPosition(std::uint16_t order, std::uint16_t row);

// Order number of a position.
std::uint16_t musicOrder(MusicPosition position);

// Row number of a position.
std::uint16_t musicRow(MusicPosition position);

// True from the order that starts the main scene on. At or after, not only on
// it: a frame held up for a whole order (a machine swapping or suspended)
// must still start the scene in the first frame past it.
bool isMainSceneCue(MusicPosition position);

// True from the order that starts the scroller on, for the same reason.
bool isScrollerCue(MusicPosition position);

// True on rows that are multiples of 8, the beat of the tune.
bool isBeatRow(MusicPosition position);

// True once the order is past 24: the finale runs.
bool isFinaleOrder(MusicPosition position);

// True from order 26 row 62 on. Holding for every later position too, not only
// that one row, means a frame rate too low to sample row 62 still ends the demo.
bool isCloseCue(MusicPosition position);
