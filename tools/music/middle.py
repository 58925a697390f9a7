"""The song's middle: the dark scene in half time over a pedal, the landing
and the broken beat that turns to F sharp minor."""
from .arrangement import melody
from .effects import crescendo, drums, reverse_swell
from .layers import chip, riff, sub, sweep
from .layout import (AIRY, BAR, BELL, VOX, CYMBALS, EXTRA, HATS, LEAD_SYNTH, ROWS, SNARES, STAB,
                     WIDE_LEFT, WIDE_RIGHT)
from .melodies import BREAK, DARK, LANDING, RIFF_CELLS
from .writing import WIDE_PANS, bassline, pads, stabs
from .xm import note

DARK_KICK = "k.........................k....."
DARK_SNARE = "................p..............."   # the backbeat on beat three: half time
DARK_HATS = "....g.......g.......g.......g..."
DARK_RIDE = "u.......u.......u.......u......."
DARK_BUILD = "g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g."


def dark(pattern, order):
    """Orders 13-15, a new scene: half time, the sub and the bass on a pedal
    D under D minor, the diminished seventh on C sharp and B flat minor
    borrowed from the major's shadow; the airy lead sings long notes that
    enter late, its hall wide and long; the bell's riff runs three notes
    against the beat on the minor chords and up the diminished chord in
    sixteenths. The ride keeps the quarters; in the last order the hats
    fill in and grow towards the landing."""
    index = order - 13
    if index:   # the first order only the pad, the voice, the riff and the pedal's floor
        drums(pattern, DARK_RIDE * 2, 0.5 + 0.15 * index)
        drums(pattern, DARK_KICK * 2, 0.45 + 0.15 * index)
        bassline(pattern, "r-------------.." "r-----------o-..", 20 + 8 * index)
    if index == 2:
        drums(pattern, DARK_SNARE * 2, 0.6)
        drums(pattern, DARK_HATS + DARK_BUILD, 0.8)
        crescendo(pattern, HATS, range(BAR, ROWS), 10, 30)
    sub(pattern, 10 + 4 * index)
    pads(pattern, 4 + index, twin=True)
    melody(pattern, [DARK[index]], AIRY, 30 + 2 * index, 12)
    riff(pattern, EXTRA, RIFF_CELLS, BELL, 16 + 3 * index, 0xB0)


def landing(pattern, order):
    """Order 16: the beat comes back straight, the lead falls through B
    flat and C, then holds on the dominant while a stab sweeps up an
    octave under it and the kick and snare double up into the break: a
    landing without a crash."""
    drums(pattern, "k.......k.......k.......k......." "k...k...k...k...k.k.k.k.k.k.k.k.", 0.9)
    drums(pattern, "........p...............p......." "r.r.r.r.r.r.r.r.rrrrrrrrrrrrrrrr")
    crescendo(pattern, SNARES, range(BAR, ROWS), 10, 40)
    drums(pattern, "..g...g...g...g...g...g...g...g." "..g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.", 0.8)
    bassline(pattern, "r-r-r-r-r-r-r-r-", 46)
    sub(pattern, 16)
    pads(pattern, 10, twin=True)
    melody(pattern, [LANDING], LEAD_SYNTH, 44, 16)
    sweep(pattern, EXTRA, BAR, ROWS, note("A-4"), 12, STAB, 30)


BROKEN_KICK = ("k.....k.............k.....k.....", "k.........k.....k.....k.....k...")
BROKEN_SNARE = ("........s..........r........s...", "........s.....r.........s..r.r..")
BROKEN_HATS = "g.g.h.g.g.h.g.g.h.g.g.h.g.g.h.h."   # accents every third sixteenth, across the beat
BROKEN_BASS = "r..r..o..r..r.o."


def broken(pattern, order):
    """Orders 17-18, the broken beat: the kick and snare off the grid, the
    hats accented in threes across the beat, a bass riff in dotted eighths,
    stabs on the off-beats; the vox states the hook whole, its last chord
    turned from A7 to C#7 (the F before it is its E sharp), the dominant of
    F sharp minor; a reversed cymbal into the climax."""
    index = order - 17
    drums(pattern, BROKEN_KICK[0] + BROKEN_KICK[1][:24 if index else BAR], 0.9)
    drums(pattern, BROKEN_SNARE[0] + BROKEN_SNARE[1][:24 if index else 32], 0.85)
    drums(pattern, BROKEN_HATS * 2, 0.85)
    if index:
        drums(pattern, "q...q...", 0.8, start=56)
        reverse_swell(pattern, CYMBALS, BAR, ROWS, 40)
    else:
        drums(pattern, "....O...........O...............", start=BAR)
    bassline(pattern, BROKEN_BASS, 50)
    sub(pattern, 16)
    stabs(pattern, "..x...x...x.x...", 17, pans=(WIDE_LEFT, WIDE_RIGHT))
    pads(pattern, 11, pans=WIDE_PANS)
    melody(pattern, [BREAK[index]], VOX, 42, 14)
    chip(pattern, "x.x.x.x.........", 10, octave=6, rows=range(0, BAR) if index else range(0, ROWS))

