// The embedded module as libopenmpt plays it: its instruments' pitch, the
// orders' timing and the mix.

#include "Assets.h"
#include "XmFile.h"
#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

using namespace xmfile;

namespace {

// The whole song as libopenmpt renders it, stereo at Rate, up to its stop.
std::vector<float> renderWhole()
{
    std::ostringstream log;
    openmpt::module module(ModuleData.data, ModuleData.size, log);
    module.set_repeat_count(0);
    module.ctl_set_text("play.at_end", "stop");
    std::vector<float> audio;
    std::vector<float> chunk(2 * 4096);
    while (const std::size_t got = module.read_interleaved_stereo(Rate, 4096, chunk.data())) {
        audio.insert(audio.end(), chunk.begin(), chunk.begin() + 2 * got);
    }
    return audio;
}

}

// The harmony checks read a written note as the note heard, so every held
// (looped) instrument must sound at the pitch it is given: played at C-4 (8363
// Hz shifted by its relative note and finetune), the lowest partial of its loop
// within 20 dB of the strongest lies within a quarter tone of middle C. A loop
// of noise, a cymbal's, has no partial that stands out and is left out. The
// pads once sounded two octaves above their notes, unseen by every other check.
TEST(Module, EveryHeldInstrumentSoundsTheNoteItIsGiven)
{
    const Xm xm = parseXm(ModuleData.data, ModuleData.size);
    constexpr double Pi = 3.14159265358979323846;
    constexpr double MiddleC = 261.626;  // Hz
    constexpr double QuarterTone = 50.0; // cents
    constexpr double NoiseShare = 0.02;  // of the loop's energy in its strongest partial
    unsigned pitched = 0;
    for (unsigned i = 0; i < xm.samples.size(); ++i) {
        const Xm::Sample& s = xm.samples[i];
        if ((s.type & 0x03) == 0 || s.loopLength == 0) continue;
        const unsigned width = (s.type & 0x10) ? 2 : 1;
        const std::size_t first = s.loopStart / width, count = s.loopLength / width;
        ASSERT_LE(first + count, s.frames.size()) << "instrument " << i + 1;
        std::vector<double> cosine(count), sine(count);  // one turn over the loop: the DFT's phases
        for (std::size_t n = 0; n < count; ++n) {
            cosine[n] = std::cos(2.0 * Pi * double(n) / double(count));
            sine[n] = std::sin(2.0 * Pi * double(n) / double(count));
        }
        std::vector<double> power(count / 2 + 1, 0.0);
        for (std::size_t k = 1; k < power.size(); ++k) {
            double re = 0.0, im = 0.0;
            for (std::size_t n = 0, at = 0; n < count; ++n, at = (at + k) % count) {
                re += s.frames[first + n] * cosine[at];
                im -= s.frames[first + n] * sine[at];
            }
            power[k] = re * re + im * im;
        }
        const double strongest = *std::max_element(power.begin(), power.end());
        double total = 0.0;
        for (const double p : power) total += p;
        if (strongest < NoiseShare * total) continue;
        std::size_t lowest = 1;
        while (power[lowest] < strongest / 100.0) ++lowest;
        const double rate = 8363.0 * std::pow(2.0, (s.relativeNote + s.finetune / 128.0) / 12.0);
        const double heard = double(lowest) * rate / double(count);
        EXPECT_NEAR(0.0, 1200.0 * std::log2(heard / MiddleC), QuarterTone)
            << "instrument " << i + 1 << " sounds " << heard << " Hz at C-4";
        ++pitched;
    }
    EXPECT_GE(pitched, 4u);  // lead, bell, flute and bass at least
}

TEST(Module, OrdersStartOnTheirBeatAsLibopenmptPlaysThem)
{
    ModuleRenderer renderer;
    ASSERT_TRUE(openModule(renderer, ModuleData.data, ModuleData.size, Rate));
    renderUntil(renderer, std::uint64_t(120) * Rate);
    ASSERT_TRUE(renderer.ended);
    std::vector<double> orderStart(27, -1.0);
    double closeRow = -1.0;
    for (const RowStart& start : renderer.rowStarts) {
        const double seconds = double(start.frame) / Rate;
        if (musicRow(start.position) == 0 && orderStart[musicOrder(start.position)] < 0) {
            orderStart[musicOrder(start.position)] = seconds;
        }
        if (musicOrder(start.position) == 26 && musicRow(start.position) == 62) {
            closeRow = seconds;
        }
    }
    for (int order = 0; order < 27; ++order) {
        EXPECT_NEAR(order * OrderSeconds, orderStart[order], 0.025) << "order " << order;
    }
    EXPECT_NEAR(12945.0 / 121.0, closeRow, 0.025);
    EXPECT_EQ(makeMusicPosition(26, 63), renderer.rowStarts.back().position);
}

TEST(Module, MixNeverClipsNeverDropsOutAndEndsInSilence)
{
    const std::vector<float> audio = renderWhole();
    float peak = 0.0f;
    for (const float sample : audio) peak = std::max(peak, std::fabs(sample));
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, 0.25f);  // loud enough to be worth hearing

    const std::size_t silentFrom = std::size_t((26 * OrderSeconds + 57 * RowSeconds) * Rate) * 2;
    ASSERT_LT(silentFrom, audio.size());
    float tail = 0.0f;
    for (std::size_t i = silentFrom; i < audio.size(); ++i) tail = std::max(tail, std::fabs(audio[i]));
    EXPECT_EQ(0.0f, tail);

    // Longest stretch before the fade (order 25) in which no 10 ms window is
    // audible: a quarter of a second of digital silence is heard as a dropout,
    // not as a break (a break keeps its tails and room).
    const std::size_t window = Rate / 100;
    const std::size_t fadeStart = std::size_t(25 * OrderSeconds * Rate);
    std::size_t quietRun = 0;
    std::size_t longestQuiet = 0;
    for (std::size_t frame = 0; frame + window <= fadeStart; frame += window) {
        float loudest = 0.0f;
        for (std::size_t i = 2 * frame; i < 2 * (frame + window); ++i) loudest = std::max(loudest, std::fabs(audio[i]));
        quietRun = loudest < 0.001f ? quietRun + window : 0;
        longestQuiet = std::max(longestQuiet, quietRun);
    }
    EXPECT_LT(longestQuiet, std::size_t(Rate / 4));
}
