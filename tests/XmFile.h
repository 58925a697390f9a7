// The embedded module read back from its bytes, for the tests of its layout
// and its sound: the header, every pattern cell and every sample decoded.

#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace xmfile {

constexpr int Rate = 44100;                      // audio frames a second the tests render at
constexpr double OrderSeconds = 480.0 / 121.0;   // 64 rows at speed 3, tempo 121
constexpr double RowSeconds = 15.0 / 242.0;      // 3 ticks of 2.5 / 121 s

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

inline unsigned u16(const unsigned char* p) { return p[0] | p[1] << 8; }
inline unsigned u32(const unsigned char* p) { return u16(p) | u16(p + 2) << 16; }

// The whole file, checking as it goes that it is read to its last byte.
inline Xm parseXm(const unsigned char* data, std::size_t size)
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
inline std::vector<Cell> cellsInPlayOrder(const Xm& xm)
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

// Rows a note of a one-shot (unlooped) sample lasts before it runs out:
// C-4 (note 49) plays a sample at 8363 Hz, shifted by its relative note and finetune.
inline double oneShotRows(const Xm::Sample& s, unsigned note)
{
    const double frames = double(s.length) / ((s.type & 0x10) ? 2 : 1);
    const double semitones = int(note) - 49 + s.relativeNote + s.finetune / 128.0;
    return frames / (8363.0 * std::pow(2.0, semitones / 12.0)) / RowSeconds;
}

}
