// The embedded module, read back: its layout, its timing as libopenmpt plays
// it, and its mix.

#include "Assets.h"
#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr double OrderSeconds = 480.0 / 121.0;
constexpr double RowSeconds = 15.0 / 242.0;

struct Cell {
    int order, row, channel;
    unsigned note, instrument, volume, effect, parameter;
};

struct Xm {
    std::string title;
    unsigned version, headerSize, songLength, restart, channels, patterns, instruments, flags, speed, tempo;
    std::vector<unsigned> orders;
    std::vector<std::vector<Cell>> patternCells;  // by pattern number, order field left -1
    std::vector<unsigned> patternRows;
    struct Sample {
        unsigned length, loopStart, loopLength, type;  // in bytes, as the header gives them
        int finetune, relativeNote;
        std::vector<double> frames;                    // the decoded sample, -1..1
    };
    std::vector<Sample> samples;                  // one per instrument
    struct Envelope { bool on; unsigned firstValue; };
    std::vector<Envelope> volumeEnvelopes;        // one per instrument
    std::size_t end;
};

unsigned u16(const unsigned char* p) { return p[0] | p[1] << 8; }
unsigned u32(const unsigned char* p) { return u16(p) | u16(p + 2) << 16; }

Xm parseXm(const unsigned char* data, std::size_t size)
{
    Xm xm{};
    EXPECT_EQ(0, std::memcmp(data, "Extended Module: ", 17));
    xm.title.assign(reinterpret_cast<const char*>(data + 17), 20);
    xm.version = u16(data + 58);
    xm.headerSize = u32(data + 60);
    const unsigned char* h = data + 64;
    xm.songLength = u16(h); xm.restart = u16(h + 2); xm.channels = u16(h + 4); xm.patterns = u16(h + 6);
    xm.instruments = u16(h + 8); xm.flags = u16(h + 10); xm.speed = u16(h + 12); xm.tempo = u16(h + 14);
    xm.orders.assign(h + 16, h + 16 + xm.songLength);
    std::size_t at = 60 + xm.headerSize;
    for (unsigned p = 0; p < xm.patterns; ++p) {
        const unsigned rows = u16(data + at + 5);
        const unsigned packed = u16(data + at + 7);
        at += u32(data + at);
        std::vector<Cell> cells;
        const std::size_t end = at + packed;
        for (unsigned cell = 0; at < end; ++cell) {
            unsigned f[5] = {0, 0, 0, 0, 0};
            const unsigned char first = data[at];
            if (first & 0x80) {
                ++at;
                for (int bit = 0; bit < 5; ++bit) {
                    f[bit] = (first & (1 << bit)) ? data[at++] : 0;
                }
            } else {
                for (unsigned& v : f) v = data[at++];
            }
            cells.push_back(Cell{-1, int(cell / xm.channels), int(cell % xm.channels), f[0], f[1], f[2], f[3], f[4]});
        }
        xm.patternRows.push_back(rows);
        xm.patternCells.push_back(cells);
    }
    for (unsigned i = 0; i < xm.instruments; ++i) {
        const unsigned headerSize = u32(data + at);
        const unsigned sampleCount = u16(data + at + 27);
        EXPECT_EQ(1u, sampleCount);
        const unsigned sampleHeaderSize = u32(data + at + 29);
        // The volume envelope's points start at byte 129 as (tick, value) pairs; its flags are at 233.
        xm.volumeEnvelopes.push_back(Xm::Envelope{(data[at + 233] & 1) != 0, u16(data + at + 131)});
        at += headerSize;
        Xm::Sample s{u32(data + at), u32(data + at + 4), u32(data + at + 8), data[at + 14],
                     int(static_cast<signed char>(data[at + 13])), int(static_cast<signed char>(data[at + 16])), {}};
        at += sampleHeaderSize;
        // FT2 stores each sample value as its difference to the one before.
        const bool wide = (s.type & 0x10) != 0;
        int value = 0;
        for (unsigned b = 0; b + (wide ? 1 : 0) < s.length && at + b < size; b += wide ? 2 : 1) {
            if (wide) {
                value = static_cast<std::int16_t>(value + static_cast<std::int16_t>(u16(data + at + b)));
                s.frames.push_back(value / 32768.0);
            } else {
                value = static_cast<std::int8_t>(value + static_cast<std::int8_t>(data[at + b]));
                s.frames.push_back(value / 128.0);
            }
        }
        xm.samples.push_back(s);
        at += s.length;  // in bytes, for 8- and 16-bit samples alike
    }
    xm.end = at;
    EXPECT_EQ(size, xm.end);
    return xm;
}

// Every cell, labelled with the order it plays at.
std::vector<Cell> cellsInPlayOrder(const Xm& xm)
{
    std::vector<Cell> all;
    for (unsigned order = 0; order < xm.orders.size(); ++order) {
        for (Cell c : xm.patternCells[xm.orders[order]]) {
            c.order = int(order);
            all.push_back(c);
        }
    }
    return all;
}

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

TEST(Module, HeaderAndLayout)
{
    const Xm xm = parseXm(ModuleData.data, ModuleData.size);
    EXPECT_EQ(std::string("Talix") + std::string(15, '\0'), xm.title);
    EXPECT_EQ(0x0104u, xm.version);
    EXPECT_EQ(276u, xm.headerSize);
    EXPECT_EQ(27u, xm.songLength);
    EXPECT_EQ(15u, xm.restart);
    EXPECT_EQ(16u, xm.channels);
    EXPECT_EQ(27u, xm.patterns);
    EXPECT_EQ(1u, xm.flags);
    EXPECT_EQ(3u, xm.speed);
    EXPECT_EQ(121u, xm.tempo);
    std::vector<unsigned> expectedOrders = {0, 1, 4, 5, 6, 7, 8, 9, 2, 3};
    for (unsigned p = 10; p <= 26; ++p) expectedOrders.push_back(p);
    EXPECT_EQ(expectedOrders, xm.orders);
    for (unsigned p = 0; p < xm.patterns; ++p) {
        EXPECT_EQ(64u, xm.patternRows[p]) << "pattern " << p;
        EXPECT_EQ(64u * xm.channels, xm.patternCells[p].size()) << "pattern " << p;
    }
    EXPECT_LE(ModuleData.size, 1024u * 1024u);  // 16-bit samples at rates that keep their highs, within 1 MiB
}

TEST(Module, EverySampleHoldsWholeFramesAndLoopsInsideItself)
{
    const Xm xm = parseXm(ModuleData.data, ModuleData.size);
    ASSERT_GE(xm.instruments, 1u);
    ASSERT_EQ(xm.instruments, xm.samples.size());
    for (unsigned i = 0; i < xm.samples.size(); ++i) {
        const Xm::Sample& s = xm.samples[i];
        const unsigned frameBytes = (s.type & 0x10) ? 2 : 1;  // lengths and loops count bytes
        EXPECT_GT(s.length, 0u) << "instrument " << i + 1;
        EXPECT_EQ(0u, s.length % frameBytes) << "instrument " << i + 1;
        EXPECT_LE(s.type & 0x03, 2u) << "instrument " << i + 1;  // none, forward or ping-pong (3 is no loop type)
        if (s.type & 0x03) {
            EXPECT_GT(s.loopLength, 0u) << "instrument " << i + 1;
            EXPECT_EQ(0u, s.loopStart % frameBytes) << "instrument " << i + 1;
            EXPECT_EQ(0u, s.loopLength % frameBytes) << "instrument " << i + 1;
            EXPECT_LE(s.loopStart + s.loopLength, s.length) << "instrument " << i + 1;
        }
    }
}

// A channel that plays the same two bars again and again is what makes a tune
// monotonous: before the fade, none may repeat one column in more than 8 orders.
// A channel with nothing to play in an order (the stabs while the pad holds)
// is silence there, not a repeat.
TEST(Module, NoChannelRepeatsOneColumnInMoreThanEightOrders)
{
    const Xm xm = parseXm(ModuleData.data, ModuleData.size);
    constexpr unsigned FadeOrder = 24;
    for (unsigned channel = 0; channel < xm.channels; ++channel) {
        std::map<std::vector<unsigned>, unsigned> uses;
        for (unsigned order = 0; order < FadeOrder; ++order) {
            std::vector<unsigned> column;
            bool silent = true;
            for (const Cell& c : xm.patternCells[xm.orders[order]]) {
                if (unsigned(c.channel) == channel) {
                    column.insert(column.end(), {c.note, c.instrument, c.volume});
                    silent = silent && c.note == 0;
                }
            }
            if (!silent) ++uses[column];
        }
        unsigned most = 0;
        for (const auto& entry : uses) most = std::max(most, entry.second);
        EXPECT_LE(most, 8u) << "channel " << channel + 1;
    }
}

TEST(Module, NoTimingEffectsButTheFinalStop)
{
    const Xm xm = parseXm(ModuleData.data, ModuleData.size);
    unsigned finalStops = 0;
    for (const Cell& c : cellsInPlayOrder(xm)) {
        if (c.effect == 0xF) {
            EXPECT_TRUE(c.order == 26 && c.row == 63 && c.parameter == 0)
                << "Fxx at order " << c.order << " row " << c.row;
            ++finalStops;
        }
        EXPECT_NE(0xBu, c.effect) << "Bxx at order " << c.order << " row " << c.row;
        EXPECT_NE(0xDu, c.effect) << "Dxx at order " << c.order << " row " << c.row;
        if (c.effect == 0xE) {
            EXPECT_NE(0x6u, c.parameter >> 4) << "E6x at order " << c.order << " row " << c.row;
            EXPECT_NE(0xEu, c.parameter >> 4) << "EEx at order " << c.order << " row " << c.row;
        }
    }
    EXPECT_EQ(1u, finalStops);
}

// The last chorus plays at full level to its end and the final chord, struck
// on order 25 row 0, rings at full level for half an order: the global volume
// may move only from order 25 row 32 on, and only down. (The song dies away
// by its instruments' own release; MixNeverClipsNeverDropsOutAndEndsInSilence
// checks that the close cue comes in silence.)
TEST(Module, GlobalVolumeHoldsUntilTheLastChordHasRungHalfAnOrder)
{
    const Xm xm = parseXm(ModuleData.data, ModuleData.size);
    for (const Cell& c : cellsInPlayOrder(xm)) {
        const bool global = c.effect == 0x10 || c.effect == 0x11;  // Gxx, Hxy
        if (!global) continue;
        EXPECT_TRUE(c.order > 25 || (c.order == 25 && c.row >= 32))
            << "global volume touched at order " << c.order << " row " << c.row;
        ASSERT_EQ(0x11u, c.effect) << "Gxx at order " << c.order << " row " << c.row;
        EXPECT_EQ(0u, c.parameter >> 4) << "a slide up at order " << c.order << " row " << c.row;
    }
}

// Rows a note of a one-shot (unlooped) sample lasts before it runs out:
// C-4 (note 49) plays a sample at 8363 Hz, shifted by its relative note and finetune.
double oneShotRows(const Xm::Sample& s, unsigned note)
{
    const double frames = double(s.length) / ((s.type & 0x10) ? 2 : 1);
    const double semitones = int(note) - 49 + s.relativeNote + s.finetune / 128.0;
    return frames / (8363.0 * std::pow(2.0, semitones / 12.0)) / RowSeconds;
}

// A note cut short by a different instrument on its channel within two rows
// is heard as a blip (an echo under an entering pad, a crash under a snare).
// A short drum that has already played out is not cut.
TEST(Module, NoNoteIsCutToABlipByAnotherInstrument)
{
    const Xm xm = parseXm(ModuleData.data, ModuleData.size);
    constexpr int ShortestRows = 3;
    struct Sounding { int at = -1000; unsigned instrument = 0, note = 0; };
    std::vector<Sounding> sounding(xm.channels);
    for (const Cell& c : cellsInPlayOrder(xm)) {
        const int at = c.order * 64 + c.row;
        Sounding& s = sounding[c.channel];
        if (c.note == 97) {
            s.instrument = 0;
        } else if (c.note != 0 && c.instrument != 0 && c.effect != 0x3) {
            if (s.instrument != 0 && s.instrument != c.instrument && at - s.at < ShortestRows) {
                const Xm::Sample& cut = xm.samples.at(s.instrument - 1);
                const bool playedOut = (cut.type & 0x03) == 0 && oneShotRows(cut, s.note) <= at - s.at;
                EXPECT_TRUE(playedOut) << "channel " << c.channel + 1 << ": instrument " << s.instrument
                                       << " cut after " << at - s.at << " rows by " << c.instrument
                                       << " at order " << c.order << " row " << c.row;
            }
            s = Sounding{at, c.instrument, c.note};
        }
    }
}

// A looped (held) instrument whose volume envelope starts near 0 opens every
// note with a gap, and a legato line on it is heard as a chop on each note.
TEST(Module, NoHeldInstrumentOpensItsNotesInSilence)
{
    const Xm xm = parseXm(ModuleData.data, ModuleData.size);
    ASSERT_EQ(xm.samples.size(), xm.volumeEnvelopes.size());
    constexpr unsigned HalfLevel = 32;  // of 64
    for (unsigned i = 0; i < xm.samples.size(); ++i) {
        if ((xm.samples[i].type & 0x03) == 0 || !xm.volumeEnvelopes[i].on) continue;
        EXPECT_GE(xm.volumeEnvelopes[i].firstValue, HalfLevel) << "instrument " << i + 1;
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
