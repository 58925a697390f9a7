#!/usr/bin/env python3
"""Compose the demo's tune and write it as assets/module.xm.

An upbeat chiptune in A minor at 121 BPM, speed 3: eight rows are one beat,
a pattern of 64 rows is two bars. The demo takes its cues from the playing
position, so the timing layout is fixed: no speed, tempo, break, jump, loop
or delay effect anywhere except F00 on the very last row, and a fade by
global-volume slides on channel 6 over orders 24 to 26.

Usage: make_module.py [OUT.xm]   (defaults to assets/module.xm beside this folder)
"""
import math
import os
import random
import sys

from xm import note, write_module

ROWS = 64
CHANNELS = 6
SPEED, TEMPO = 3, 121
ORDERS = [0, 1, 4, 5, 6, 7, 8, 9, 2, 3] + list(range(10, 27))
RESTART = 18
LEAD, KICK, NOISE = 1, 2, 3          # instrument numbers
DRUMS, BASS, ARP, MELODY, PERC, FX = range(CHANNELS)
VOL = lambda volume: 0x10 + volume  # volume-column "set volume", 0..64
ARPEGGIO, GLOBAL_SLIDE, SET_SPEED, PORTA_UP = 0x0, 0x11, 0xF, 0x1
SAMPLE_RATE = 8363                   # XM plays an unshifted sample at C-4 at this rate

# --- Instruments ------------------------------------------------------------

def lead_wave():
    """One 79-sample cycle: a 25 % pulse softened with a little saw."""
    cycle = []
    for i in range(79):
        phase = i / 79
        pulse = 1.0 if phase < 0.25 else -0.33
        saw = 1.0 - 2 * phase
        cycle.append(int(round(100 * (0.8 * pulse + 0.2 * saw))))
    return cycle


def kick():
    """A sine that drops from 160 Hz to 45 Hz, with a click at its start."""
    out, phase = [], 0.0
    for i in range(2582):
        t = i / SAMPLE_RATE
        freq = 45 + 115 * math.exp(-t * 28)
        phase += 2 * math.pi * freq / SAMPLE_RATE
        amp = math.exp(-t * 9) * 1.0
        out.append(int(round(127 * amp * math.sin(phase))))
    return out


def noise():
    """Noise with a fast decay and a faint 190 Hz body: a snare at C-4, a hat at C-6."""
    rng = random.Random(121)
    out = []
    for i in range(1092):
        t = i / SAMPLE_RATE
        body = 0.35 * math.sin(2 * math.pi * 190 * t) * math.exp(-t * 30)
        value = (rng.uniform(-1, 1) * 0.75 + body) * math.exp(-t * 16)
        out.append(max(-127, min(127, int(round(110 * value)))))
    return out


# The lead's 79-sample cycle sounds at 8363 / 79 = 105.9 Hz at C-4: retune it
# (+15 semitones and -43/128 of one) so that C-4 sounds as middle C.
INSTRUMENTS = [
    dict(name="Talix by Brumvel", sample=lead_wave(), loop=True, volume=64,
         relative_note=16, finetune=-43,
         envelope=[(0, 64), (3, 50), (12, 40), (40, 30)]),
    dict(name="kick", sample=kick(), volume=64),
    dict(name="snare and hat", sample=noise(), volume=64),
]

# --- Harmony and melody -----------------------------------------------------

CHORDS = {  # root note for the bass and the arpeggio's intervals
    "Am": ("A-2", 0x37), "F": ("F-2", 0x47), "C": ("C-3", 0x47), "G": ("G-2", 0x47),
    "Em": ("E-2", 0x37), "Dm": ("D-3", 0x37), "E": ("E-2", 0x47),
}
VERSE = ["Am", "F", "C", "G"]
CHORUS = ["F", "G", "Em", "Am"]
BRIDGE = ["Dm", "Am", "E", "Am"]

# Phrases of (note, rows); each list fills one pattern (64 rows, two chords).
MELODY_A = [
    [("E-5", 8), ("D-5", 4), ("C-5", 4), ("E-5", 8), ("A-5", 8),
     ("G-5", 8), ("E-5", 4), ("D-5", 4), ("C-5", 8), ("A-4", 8)],
    [("G-4", 8), ("C-5", 8), ("E-5", 8), ("G-5", 8),
     ("F-5", 8), ("E-5", 4), ("D-5", 4), ("B-4", 8), ("D-5", 8)],
]
MELODY_B = [
    [("A-5", 12), ("G-5", 4), ("F-5", 8), ("E-5", 8),
     ("D-5", 8), ("E-5", 4), ("F-5", 4), ("G-5", 16)],
    [("E-5", 8), ("B-4", 8), ("G-4", 8), ("B-4", 8),
     ("C-5", 8), ("B-4", 4), ("A-4", 20)],
]
MELODY_C = [
    [("D-5", 4), ("F-5", 4), ("A-5", 8), ("F-5", 4), ("D-5", 4), ("A-4", 8),
     ("C-5", 4), ("E-5", 4), ("A-5", 8), ("E-5", 4), ("C-5", 4), ("A-4", 8)],
    [("G#4", 8), ("B-4", 8), ("E-5", 8), ("G#5", 8),
     ("A-5", 12), ("E-5", 4), ("C-5", 8), ("A-4", 8)],
]


def transpose(name, semitones):
    return note(name) + semitones


def empty_pattern():
    return [[None] * CHANNELS for _ in range(ROWS)]


def put(rows, row, channel, pitch=0, instrument=0, volume=0, effect=0, parameter=0):
    rows[row][channel] = (pitch, instrument, volume, effect, parameter)


def drums(rows, kick_every=8, snare=True, hats=True, fill=False, level=1.0):
    for row in range(0, ROWS, kick_every):
        put(rows, row, DRUMS, note("C-4"), KICK, VOL(int(64 * level)))
    for row in range(ROWS):
        if snare and row % 16 == 8:
            put(rows, row, PERC, note("C-4"), NOISE, VOL(int(46 * level)))
        elif hats and row % 4 == 2:
            put(rows, row, PERC, note("C-6"), NOISE, VOL(int((22 if row % 8 == 6 else 14) * level)))
    if fill:
        for i, row in enumerate(range(48, ROWS, 2)):
            put(rows, row, PERC, note("C-4") + i % 2 * 2, NOISE, VOL(20 + 3 * i))


def bass(rows, chords, octave_jumps=True, every=4, level=1.0):
    for half, chord in enumerate(chords):
        root = CHORDS[chord][0]
        for step, row in enumerate(range(half * 32, half * 32 + 32, every)):
            pitch = transpose(root, 12 if octave_jumps and step % 4 == 2 else 0)
            put(rows, row, BASS, pitch, LEAD, VOL(int(44 * level)))
            if every >= 4:
                put(rows, row + every - 1, BASS, volume=VOL(0))


def arpeggio(rows, chords, level=1.0, octave=12, retrigger=16):
    for half, chord in enumerate(chords):
        root, intervals = CHORDS[chord]
        for row in range(half * 32, half * 32 + 32):
            if row % retrigger == 0:
                put(rows, row, ARP, transpose(root, octave), LEAD, VOL(int(26 * level)), ARPEGGIO, intervals)
            else:
                put(rows, row, ARP, effect=ARPEGGIO, parameter=intervals)


def melody(rows, phrase, channel=MELODY, shift=0, level=1.0):
    row = 0
    for name, length in phrase:
        put(rows, row, channel, transpose(name, shift), LEAD, VOL(int(38 * level)))
        if length > 4:
            put(rows, row + length - 1, channel, volume=VOL(int(12 * level)))
        row += length
    assert row == ROWS, phrase


def sparkle(rows, chords, level=1.0):
    """Fast arpeggios an octave above the lead, for the solo sections."""
    for half, chord in enumerate(chords):
        root, intervals = CHORDS[chord]
        for row in range(half * 32, half * 32 + 32, 2):
            pitch = transpose(root, 36 + (row // 2 % 4 == 3) * 7)
            put(rows, row, MELODY, pitch, LEAD, VOL(int(30 * level)), ARPEGGIO, intervals)
            put(rows, row + 1, MELODY, effect=ARPEGGIO, parameter=intervals)


def section(order):
    """The pattern heard at a given order of the song."""
    rows = empty_pattern()
    pair = VERSE[0:2] if order % 2 == 0 else VERSE[2:4]
    chorus = CHORUS[0:2] if order % 2 == 0 else CHORUS[2:4]
    bridge = BRIDGE[0:2] if order % 2 == 0 else BRIDGE[2:4]
    if order == 0:      # build-up: chords alone, hats join halfway
        arpeggio(rows, pair, level=0.8)
        for row in range(32, ROWS, 4):
            put(rows, row + 2, PERC, note("C-6"), NOISE, VOL(10 + (row - 32) // 4))
    elif order == 1:    # bass and a half-time kick, a snare roll into the drop
        arpeggio(rows, pair, level=0.9)
        bass(rows, pair, octave_jumps=False)
        drums(rows, kick_every=16, snare=False, fill=True)
    elif order == 2:    # the drop: full beat
        arpeggio(rows, pair)
        bass(rows, pair)
        drums(rows)
    elif 3 <= order <= 6:   # the melody enters with the scroller
        arpeggio(rows, pair)
        bass(rows, pair)
        drums(rows)
        melody(rows, MELODY_A[(order - 3) % 2])
    elif order in (7, 8):   # breakdown: no kick, the chorus melody alone
        arpeggio(rows, chorus, level=0.9)
        bass(rows, chorus, octave_jumps=False, every=8, level=0.9)
        drums(rows, kick_every=64, snare=order == 8, hats=True, fill=order == 8)
        melody(rows, MELODY_B[(order - 7) % 2])
    elif 9 <= order <= 12:  # chorus with the full beat
        arpeggio(rows, chorus)
        bass(rows, chorus)
        drums(rows)
        melody(rows, MELODY_B[(order - 9) % 2], shift=0 if order < 11 else 12, level=0.9 if order >= 11 else 1.0)
    elif order in (13, 14):  # arpeggio solo
        arpeggio(rows, pair, level=0.8)
        bass(rows, pair)
        drums(rows)
        sparkle(rows, pair)
    elif 15 <= order <= 18:  # bridge in D minor with its own line
        arpeggio(rows, bridge)
        bass(rows, bridge)
        drums(rows)
        melody(rows, MELODY_C[(order - 15) % 2])
    elif order in (19, 20):  # break: drums and bass only, the lead answers once
        bass(rows, pair)
        drums(rows, fill=order == 20)
        if order == 20:
            melody(rows, MELODY_A[1], shift=-12, level=0.8)
    elif 21 <= order <= 23:  # climax: verse melody an octave up over the chorus chords
        arpeggio(rows, pair)
        bass(rows, pair)
        drums(rows)
        melody(rows, MELODY_A[(order - 21) % 2], shift=12, level=0.8)
    else:                    # outro, fading out by itself
        arpeggio(rows, pair)
        bass(rows, pair)
        drums(rows, snare=order < 26)
        melody(rows, MELODY_A[(order - 24) % 2])
    return rows


def fade(rows, order):
    """Global-volume slides on channel 6: from 64 to 0 by order 26 row 56."""
    slide_rows = {24: [24, 32, 40, 48, 56],
                  25: [0, 8, 16, 24] + list(range(32, 61, 4)),
                  26: list(range(0, 61, 4))}.get(order, [])
    for row in slide_rows:
        put(rows, row, FX, effect=GLOBAL_SLIDE, parameter=0x01)
    if order == 26:
        put(rows, 62, FX, effect=GLOBAL_SLIDE, parameter=0x0F)
        put(rows, 63, FX, effect=SET_SPEED, parameter=0x00)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = argv[1] if len(argv) > 1 else os.path.join(here, "..", "assets", "module.xm")
    patterns = [None] * len(ORDERS)
    for order, pattern in enumerate(ORDERS):
        rows = section(order)
        fade(rows, order)
        patterns[pattern] = rows
    size = write_module(out_path, "Talix", "Brumvel's own tools", ORDERS, RESTART, CHANNELS,
                        patterns, INSTRUMENTS, SPEED, TEMPO)
    print("%s: %d bytes" % (out_path, size))


if __name__ == "__main__":
    main(sys.argv)
