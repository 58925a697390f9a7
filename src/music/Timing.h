#pragma once

// The rates the sound and the pictures run at, and the tune's fixed timing:
// the demo's cues come from the playing position, so these hold it together.

#include <cstdint>

constexpr std::uint32_t OutputRate = 44100;      // sample frames per second, live and captured
constexpr std::uint32_t FramesPerSecond = 60;    // the window's cap, and the capture's clock
constexpr std::uint64_t SamplesPerFrame = OutputRate / FramesPerSecond;   // audio (sample) frames a video frame lasts
static_assert(OutputRate % FramesPerSecond == 0, "a picture must last a whole number of sample frames");

// The tune plays at speed 3 and tempo 121 throughout, with no timing effect:
// a row lasts 3 ticks of 2.5 / 121 s, and every order 64 rows.
constexpr std::uint64_t RowSecondsNumerator = 15;
constexpr std::uint64_t RowSecondsDenominator = 242;
constexpr std::uint16_t RowsPerOrder = 64;
constexpr std::uint16_t SongOrders = 27;
