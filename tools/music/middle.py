"""The song's middle: the dark scene in half time over a pedal, and its
line again over a broken beat that turns to F sharp minor."""
from .arrangement import melody
from .effects import crescendo, drums, reverse_swell
from .layers import riff, sub
from .layout import (AIRY, ARP, BAR, BELL, BROKEN_START, COUNTER_LINE, CYMBALS, DARK_START, EXTRA, HATS,
                     HOOK_ORDERS, ROWS, VOICE, VOX, WIDE_LEFT, WIDE_RIGHT)
from .melodies import DARK, RETURN, RETURN_CALLS, RIFF_CELLS
from .writing import WIDE_PANS, bassline, line, pads, stabs

DARK_KICK = "k.........................k....."
DARK_SNARE = "................p..............."   # the backbeat on beat three: half time
DARK_HATS = "....g.......g.......g.......g..."
DARK_RIDE = "u.......u.......u.......u......."
DARK_BUILD = "g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g."


def dark(pattern, order):
    """Orders 11-14, a new scene: half time, the sub and the bass on a pedal
    D under D minor, the diminished seventh on C sharp and B flat minor
    borrowed from the major's shadow, twice; the airy lead sings long notes
    that enter late, its hall wide and long; the bell's riff runs three
    notes against the beat on the minor chords and up the diminished chord
    in sixteenths. Built up order by order: the pad, the voice, the riff,
    the pedal's floor, the ride and the half-time kick; then the bass; then
    the backbeat on beat three and the hats; then the hats growing into the
    climb."""
    index = order - DARK_START
    drums(pattern, DARK_RIDE * 2, 0.5 + 0.12 * index)
    drums(pattern, DARK_KICK * 2, 0.45 + 0.12 * index)
    if index:
        bassline(pattern, "r-------------.." "r-----------o-..", 20 + 7 * index)
    if index >= 2:
        drums(pattern, DARK_SNARE * 2, 0.6)
        drums(pattern, DARK_HATS + (DARK_BUILD if index == 3 else DARK_HATS), 0.8)
    if index == 3:
        crescendo(pattern, HATS, range(BAR, ROWS), 10, 30)
    sub(pattern, 10 + 3 * index)
    pads(pattern, 4 + index, twin=True)
    melody(pattern, [DARK[index]], AIRY, 30 + 2 * index, 12)
    riff(pattern, EXTRA, RIFF_CELLS, BELL, 16 + 3 * index, 0xB0)


BROKEN_KICK = ("k.....k.............k.....k.....", "k.........k.....k.....k.....k...")
BROKEN_SNARE = ("........s..........r........s...", "........s.....r.........s..r.r..")
BROKEN_HATS = "g.g.h.g.g.h.g.g.h.g.g.h.g.g.h.h."   # accents every third sixteenth, across the beat
BROKEN_BASS = "r..r..o..r..r.o."


RETURN_LEAD = 42         # the vox sings the dark middle's line over the full band
RETURN_RIFF = 20
SHADOW_LEVEL = 30        # the voice's oohs an octave under the vox
SHADOW_PAN = 0x50
CALL_LEVEL = 30          # the bell calls the hook's cell into the line's gaps
CALL_PAN = 0xB8


def broken(pattern, order):
    """Orders 17-20, the dark middle comes back, off its pedal, over the
    broken beat: the kick and snare off the grid, the hats accented in
    threes across the beat, a bass riff in dotted eighths, stabs on the
    off-beats, the bell's riff again; the vox sings the airy lead's line,
    the voice's oohs under it an octave down, and where the line rests at the
    start of each order the bell calls the hook's cell into the gap (the
    music box of the intro); the line's last bar turned from B flat minor onto C#7, the dominant of F sharp
    minor; a reversed cymbal into the climax."""
    index = order - BROKEN_START
    last = index == HOOK_ORDERS - 1
    drums(pattern, BROKEN_KICK[0] + BROKEN_KICK[1][:24 if last else BAR], 0.9)
    drums(pattern, BROKEN_SNARE[0] + BROKEN_SNARE[1][:24 if last else 32], 0.85)
    drums(pattern, BROKEN_HATS * 2, 0.85)
    if last:
        drums(pattern, "q...q...", 0.8, start=56)
        reverse_swell(pattern, CYMBALS, BAR, ROWS, 40)
    else:
        drums(pattern, "....O...........O...............", start=BAR)
    if index == 0:
        drums(pattern, "c")
    bassline(pattern, BROKEN_BASS, 50)
    sub(pattern, 16)
    if index:   # the stabs join once the line is back
        stabs(pattern, "..x...x...x.x...", 17, pans=(WIDE_LEFT, WIDE_RIGHT))
    pads(pattern, 11, pans=WIDE_PANS)
    melody(pattern, [RETURN[index]], VOX, RETURN_LEAD, 14)
    line(pattern, ARP, [RETURN[index]], VOICE, SHADOW_LEVEL, shift=-12, pan=SHADOW_PAN)
    line(pattern, COUNTER_LINE, [RETURN_CALLS[index]], BELL, CALL_LEVEL, pan=CALL_PAN)
    riff(pattern, EXTRA, RIFF_CELLS, BELL, RETURN_RIFF, 0xB0)
