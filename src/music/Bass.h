#pragma once

// The demo's audio layer: five calls that play one module from memory and
// report its playing position. Decoding is libopenmpt's; the sound goes out
// through the platform's output (AudioOutput.h). Without a working audio
// output the module is not heard, and the position follows a steady clock
// instead, so the demo still runs its whole timeline, silently; an output that
// stops playing mid-song hands over to that clock from the last frame heard.

#include "music/Timing.h"

#include <cstdint>

using MusicHandle = std::uint32_t;   // 0 is no module

constexpr std::uint32_t BASS_POS_MUSIC_ORDER = 1;  // position mode: order in the low 16 bits, row in the high
constexpr int DefaultAudioDevice = -1;

// Prepares the output: `device` -1 is the default device, `freq` the output rate.
// Returns nonzero when an audio output device could be opened.
int BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void* window, const void* deviceId);

// Loads a module from memory (`mem` nonzero, `file` the bytes, `length` their
// count) to play once. Returns its handle, or 0 when the bytes are no module.
MusicHandle BASS_MusicLoad(int mem, const void* file, std::uint64_t offset, std::uint32_t length,
                           std::uint32_t flags, std::uint32_t freq);

// Starts playing the module from its beginning. Returns nonzero on success.
// Handle 0, after a module that could not be loaded, starts no sound but the
// steady clock, and returns 0.
int BASS_ChannelPlay(MusicHandle handle, int restart);

// In BASS_POS_MUSIC_ORDER mode, the order and row that will be heard when the
// frame asking is on screen: the sound heard now, aimed ahead by the time the
// last frames took from this query to their display (musicFrameShown). Never
// goes backwards; after the song's end it stays on the last row played. For handle
// 0, after a module that could not be loaded, the position the tune's fixed
// timing gives on the steady clock, so that a demo whose module does not play
// still runs its whole timeline. All bits set for an unknown handle or mode.
std::uint64_t BASS_ChannelGetPosition(MusicHandle handle, std::uint32_t mode);

// Tells the music that the frame which last asked for the position is now on
// screen: called right after the window's display. Without it the position is
// the one heard at the query.
void musicFrameShown();

// Stops the music and releases everything; the other calls may start over.
int BASS_Free();

// How far ahead of the sound heard the position is aimed now, in seconds. For
// reports of test builds.
double frameLeadSeconds();

// True while the position follows the samples the sound output has played,
// false while it follows the steady clock. For reports of test builds.
bool positionFollowsOutput();
