// The embedded module read back: its layout, its patterns and its samples.

#include "Assets.h"
#include "XmFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace xmfile;

TEST(Module, HeaderAndLayout)
{
    const Xm xm = parseXm(ModuleData.data, ModuleData.size);
    EXPECT_EQ(std::string("Talix") + std::string(15, '\0'), xm.title);
    EXPECT_EQ(0x0104u, xm.version);
    EXPECT_EQ(276u, xm.headerSize);
    EXPECT_EQ(27u, xm.songLength);
    EXPECT_EQ(17u, xm.restart);
    EXPECT_EQ(25u, xm.channels);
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
    EXPECT_LE(ModuleData.size, 2u * 1024u * 1024u);  // 16-bit samples at rates that keep their highs, within 2 MiB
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
