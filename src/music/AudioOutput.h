#pragma once

// The platform's sound output: plays what a module feed renders, in real
// time, on a thread of its own, and tells how far playback has got.

#include "music/ModuleFeed.h"
#include "music/MusicClock.h"

#include <cstdint>

struct AudioOutput;

// True when the default output device can be opened.
bool audioDeviceAvailable();

// Starts playing `feed` on the default output device at `rate` sample frames
// per second; to be called once audioDeviceAvailable() has said yes. Returns
// null when the device still does not open, where the platform can tell.
AudioOutput* openAudioOutput(ModuleFeed& feed, std::int32_t rate);

// The device's count as it reports it: the sample frames it has played, and
// how many of those are still on their way to the listener (the output's
// latency), where the platform tells; 0 where it does not. The count may
// step back a little now and then; the music clock smooths that out.
struct DeviceCount {
    AudioFrames played = 0;
    AudioFrames latency = 0;
};

DeviceCount readDeviceCount(AudioOutput& output);

// Stops playback and releases the device; null is allowed. Waits a second at
// most: a device that stopped answering (a sound server frozen) is left to
// finish on its own, or left open, and the process ends without waiting on it.
void closeAudioOutput(AudioOutput* output);
