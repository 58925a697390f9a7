#pragma once

// --bench: milliseconds per picture in each part of the demo, from the clear
// to the finished picture, for the demo's drawing and, on request, for the
// reference that draws the cloud dot by dot.

#include "capture/CaptureOptions.h"

#include <cstdint>

// Renders pictures 1 to `last`, times those the options choose, and prints
// the figures. Returns the exit status.
int runBench(const CaptureOptions& options, std::uint64_t last);
