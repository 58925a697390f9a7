#pragma once

// The PCM the demo hands to either Windows sound output: 16-bit stereo at the
// output's rate, interleaved as the module feed writes it.

#include "music/ModuleRenderer.h"

#include <windows.h>

#include <cstdint>

constexpr WORD PcmChannels = OutputChannels;
constexpr WORD PcmBitsPerSample = 16;
constexpr WORD PcmBytesPerFrame = PcmChannels * PcmBitsPerSample / 8;

// The format of that PCM at `rate` sample frames per second.
inline WAVEFORMATEX pcmFormat(DWORD rate)
{
    return WAVEFORMATEX{WAVE_FORMAT_PCM, PcmChannels, rate, rate * PcmBytesPerFrame, PcmBytesPerFrame,
                        PcmBitsPerSample, 0};
}

// `count` units of a clock running at `from` per second, in units of one at
// `to` per second; whole seconds apart so that a long run cannot overflow.
inline std::int64_t rescaleCount(std::int64_t count, std::int64_t from, std::int64_t to)
{
    return count / from * to + count % from * to / from;
}
