#pragma once

// The platform's sound output: plays what a module feed renders, in real
// time, on a thread of its own, and tells how far playback has got.

#include "music/ModuleFeed.h"

#include <cstdint>

struct AudioOutput;

// True when the default output device can be opened.
bool audioDeviceAvailable();

// Starts playing `feed` on the default output device at `rate` sample frames
// per second; to be called once audioDeviceAvailable() has said yes. Returns
// null when the device still does not open, where the platform can tell.
AudioOutput* openAudioOutput(ModuleFeed& feed, std::int32_t rate);

// Sample frames played so far, as the device reports them. A device's
// report may step back a little now and then; callers smooth that out.
std::uint64_t playedFrames(AudioOutput& output);

// Stops playback and releases the device; null is allowed. Waits a second at
// most: a device that stopped answering (a sound server frozen) is left to
// finish on its own, or left open, and the process ends without waiting on it.
void closeAudioOutput(AudioOutput* output);
