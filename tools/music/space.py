"""The instruments that give the tune its floor, its room and its signature:
the sub under the bass, the hall (a dark ensemble that blooms after each
melody note and rings on after it, as a room would) and the chip voice of
the arpeggio. Synthesised loops, tuned like the others."""
import math

from .dsp import clip16, harmonics, normalised
from .synths import FULL_SCALE, PAD_SEED, RATE, c4_rate, centred, loop_length, supersaw

SUB_CYCLES = 4           # periods of middle C in the sub's loop: a plain wave needs no more
SUB_TONE = (1.0, 0.22, 0.07)   # fundamental, octave and twelfth: weight, and a pitch small speakers show


def sub_wave():
    """The sub: a sine with a touch of its octave and twelfth, played in the
    octave from C-1 (33 to 62 Hz), under the bass."""
    length = loop_length(SUB_CYCLES, 0)
    wave = centred(harmonics(length, SUB_CYCLES, SUB_TONE, phases=(0.0, 0.25, 0.5)))
    return normalised(wave, FULL_SCALE, clip16), c4_rate(length, SUB_CYCLES)


HALL_CYCLES = 130        # as the pad's: a half-second loop in which seven voices drift apart
HALL_VOICES = ((-5, 0.5), (-3, 0.7), (-1, 0.9), (0, 1.0), (1, 0.9), (3, 0.7), (5, 0.5))
HALL_BRIGHTNESS = 4.5    # dark: a room's tail keeps the body of a note, not its edge
HALL_DRIVE = 1.2


def hall_wave():
    """The hall: seven saws spread over a loop, rolled off steeply, every
    harmonic at a scattered phase: a diffuse, dark copy of a note, the
    colour of its reverberation."""
    return supersaw(HALL_CYCLES, HALL_VOICES, 40, HALL_BRIGHTNESS, 0.5, HALL_DRIVE, PAD_SEED + 30)


CHIP_CYCLES = 8
CHIP_WIDTH = 0.25        # a quarter-wide pulse: hollow and nasal, the home computer's voice
CHIP_HARMONICS = 18      # on C-4, to 4.7 kHz; played an octave up, to 9.4 kHz


def chip_wave():
    """A band-limited pulse a quarter wide, steady: the voice of the fast
    arpeggio (the chord's three notes in turn on every row)."""
    length = loop_length(CHIP_CYCLES, 0, RATE)
    tone = [math.sin(math.pi * k * CHIP_WIDTH) / k for k in range(1, CHIP_HARMONICS + 1)]
    wave = centred(harmonics(length, CHIP_CYCLES, tone))
    return normalised(wave, FULL_SCALE * 0.9, clip16), c4_rate(length, CHIP_CYCLES)
