#pragma once

// Renders the demo off-screen with the same start-up and frame as the live
// program, clocked by the music rendered offline, and writes what the options
// ask for.

#include "capture/CaptureOptions.h"
#include "music/OfflineClock.h"

#include <cstdint>

// The picture, counting from 1, in which the demo closes itself, on a clock
// just opened.
std::uint64_t findCloseFrame(OfflineClock& clock);

// Runs a capture and returns the exit status; reports errors on stderr.
int runCapture(const CaptureOptions& options);
