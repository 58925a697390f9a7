"""The song's first half: the music-box intro, the drop, the swung verse,
the chorus and the climb out of the dark middle."""
from .effects import crescendo, drums, echo, echo_throw, reverse_swell
from .layers import chip, hall, sub
from .layout import (BELL, CHORUS_START, CLIMB_START, CYMBALS, ECHO, EXTRA, HATS, HOOK_ORDERS, LEAD, RIDE, ROWS,
                     SNARES, VERSE_START, VOX, WIDE_LEFT, WIDE_RIGHT)
from .melodies import CLIMB, DROP_HOOK, HOOK, INTRO_BELL, VERSE
from .writing import WIDE_PANS, bassline, line, pads, stabs

ECHO_PANS = (0x10, 0xF0)  # the echo thrown from side to side, far out
DOTTED = 6               # rows: the hook's echo comes a dotted eighth late
HALL_SHARE = 0.45        # the hall's level against its line's (7 dB under)
CHORUS_LEAD = 40         # the vox in the chorus: over the band from the first statement


def melody(pattern, phrases, instrument, level, echo_level, delay=DOTTED, last=ROWS, channel=LEAD):
    """A line with its dotted echo thrown across and its hall."""
    notes = line(pattern, channel, phrases, instrument, level)
    echo(pattern, notes, ECHO, echo_level, ECHO_PANS, delay=delay, last=last)
    hall(pattern, notes, level * HALL_SHARE)
    return notes


def intro(pattern, order):
    """Orders 0-1, a music box, swung: the wide pad swells in and the bell
    plays the hook's call an octave down with its dotted echo and its hall;
    then the answer's tail over a shaker and the chip arpeggio, soft,
    growing, a snare build and one reversed cymbal into the drop. No kick
    and no bass."""
    first = order == 0
    pads(pattern, 16 if first else 13, swell=32 if first else 0, twin=True)
    notes = line(pattern, EXTRA, [INTRO_BELL[order]], BELL, 34, pan=0x98)
    echo(pattern, notes, ECHO, 18, ECHO_PANS, instrument=BELL, delay=DOTTED)
    hall(pattern, notes, 16)
    if first:
        drums(pattern, "z.z.z.z.z.z.z.z.z.z.z.z.z.z.z.z.", 0.7, start=32)
        crescendo(pattern, RIDE, range(32, ROWS), 10, 24)
        return
    drums(pattern, "z.z.z.z.z.z.z.z.z.z.z.z.z.z.z.z." "z.z.z.z.z.z.z.z.z.z.z.z.z.z.z.z.", 0.8)
    drums(pattern, "....g.......g.......g.......g..." "..g.g...g.g.g...g.g.g...g.g.g.g.")
    crescendo(pattern, HATS, range(ROWS), 14, 30)
    chip(pattern, "x-x.x-x.", 12, rows=range(0, 48))
    drums(pattern, "........................r...r..." "r...r...r.r.r.r.r.r.r.r.rrrrrrrr")
    crescendo(pattern, SNARES, range(ROWS), 8, 34)
    reverse_swell(pattern, CYMBALS, 32, ROWS, 36)


def drop(pattern, order):
    """Order 2, the drop, swung, under the levels of the chorus and the
    climax to come: crash, kick and the clap on the backbeat,
    the bass off the beat, the sub, stabs thrown left and right; the lead
    gives the hook's head with its dotted echo, the bell throws its last
    note back, and the chip fills the rest of the bar. The beat stops for
    the last beat: the verse comes in without a fill."""
    drums(pattern, "c")
    drums(pattern, "k.......k.......k.......k......." "k.......k.......k...............", 0.85)
    drums(pattern, "........p.....r.........p......." "........p.....r.........r.r.r.r.")
    drums(pattern, "..g.h.g...g.h.g...g.h.g...g.h.g." "..g.h.g...g.h.g...g.h.g.........")
    bassline(pattern, "..r-..r-..r-.ro-", 40, rows=range(0, 56))
    sub(pattern, 13, rows=range(0, 56))
    stabs(pattern, "x-.x-.x-...x-.x.", 14, pans=(WIDE_LEFT, WIDE_RIGHT))
    pads(pattern, 11, rows=range(0, 56), pans=WIDE_PANS)
    notes = melody(pattern, [DROP_HOOK], VOX, 40, 16)
    echo_throw(pattern, notes[-1:] * 3, 10, 24, (WIDE_LEFT, WIDE_RIGHT), fade=0.7, spacing=6)
    chip(pattern, "....x-x.x-x.x-..", 14, rows=range(32, 56))


VERSE_KICK = "k...........k...k.........k....."
VERSE_SNARE = "........s.....r.........s.....r."
VERSE_HATS = "g.h.g.h.g.h.g.h.g.h.g.h.g.h.g.h."
VERSE_BASS = "r-..r.o-..r-.ro."
VERSE_END = ("k...........k...T.t.m.l.f.......", "........s.....r.................")
HELD_BACK = 0.7         # the verse plays under the chorus's levels
VERSE_LEAD = 34          # the vox low and conversational over the lighter band


def verse(pattern, order):
    """Orders 3-6, swung: the vox low and conversational with its dotted
    echo and hall, the kick broken up around the backbeat, the bass pushing
    against it, sixteenth hats that shuffle; the chip joins in the second
    half; a run down the toms into the chorus."""
    index = order - VERSE_START
    last = index == HOOK_ORDERS - 1
    kick, snare = VERSE_END if last else (VERSE_KICK, VERSE_SNARE)
    drums(pattern, VERSE_KICK + kick, 0.75)
    drums(pattern, VERSE_SNARE + snare, 0.7)
    drums(pattern, VERSE_HATS + (VERSE_HATS[:16] if last else VERSE_HATS), HELD_BACK)
    bassline(pattern, VERSE_BASS, 40 * HELD_BACK)
    sub(pattern, 8)
    pads(pattern, 6 + index, twin=index != 1, pans=WIDE_PANS)
    melody(pattern, [VERSE[index]], VOX, VERSE_LEAD, 18 * HELD_BACK)
    if index >= 2:
        chip(pattern, "..x-..x-..x-.x-.", 10 + 2 * index)
    if index == 1:
        stabs(pattern, "......x-....x-..", 16, pans=(WIDE_LEFT, WIDE_RIGHT))


CLIMB_KICK = "k.......k.......k.......k......."
CLIMB_SNARE = ("........p...............p......." * 2,
               "........p.......p.......p...p..." "........p.......p.......")


def climb(pattern, order):
    """Orders 15-16, out of the dark middle, straight: the bass rises a step
    a beat under the hook's turn climbing with it, claps doubling, eighth
    hats opening, the snare in eighths rising; then the dominant, and a
    stop: the whole band out for the last beat under the lead's pick-up."""
    index = order - CLIMB_START
    stop = 56 if index else ROWS
    drums(pattern, (CLIMB_KICK * 2)[:stop], 0.75 + 0.15 * index)
    drums(pattern, CLIMB_SNARE[index], 0.7 + 0.1 * index)
    drums(pattern, ("..o...o...o...o." * 4)[:stop], 0.7 + 0.1 * index)
    bassline(pattern, "r-r-r-r-", 46, rows=range(0, stop))
    sub(pattern, 15, rows=range(0, stop))
    pads(pattern, 8 + 3 * index, rows=range(0, stop), twin=True)
    melody(pattern, [CLIMB[index]], VOX, 40 + 4 * index, 16)


CHORUS_KICK = "k.......k.......k.......k...k..."   # the last kick with the pushed chord
CHORUS_SNARE = "........p.....r.........p....r.."
CHORUS_HATS = "g.h.o...g.h.o...g.h.o...g.h.o..."
CHORUS_BASS = "o-.r..r-o-.r..r-"   # its last note on the pushed chord
CHORUS_ENDS = [None, "........p.....r.........p...p.p.", None, "........p.....r.........p......."]


def chorus(pattern, order):
    """Orders 7-10: the hook on the vox over the wide pad, its chords pushed
    an eighth ahead of the bar (the kick and the bass with them), its dotted
    echo thrown from side to side and its hall; crash, claps, open hats on
    the off-beats; the chip an octave up in the second half; its last note
    falls off into the dark middle: no fill."""
    index = order - CHORUS_START
    if index == 0:
        drums(pattern, "c")
    end = CHORUS_ENDS[index] or CHORUS_SNARE
    drums(pattern, CHORUS_KICK * 2, 0.76)
    drums(pattern, CHORUS_SNARE + end, 0.9)
    drums(pattern, CHORUS_HATS * 2, 0.72)
    bassline(pattern, CHORUS_BASS, 37)
    sub(pattern, 16)
    pads(pattern, 8, twin=True, pans=WIDE_PANS)
    melody(pattern, [HOOK[index]], VOX, CHORUS_LEAD, 15)
    if index >= 2:
        chip(pattern, "x-.x-.x-x-.x-.x-", 12, octave=6)
