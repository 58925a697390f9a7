"""The instruments that give the tune its floor, its room and its signature:
the sub under the bass, the hall (a dark ensemble that blooms after each
melody note and rings on after it, as a room would) and the chip voice of
the arpeggio. Synthesised loops, tuned like the others."""
import math

from .dsp import clip16, harmonics, normalised, quiet_index, scattered_phases
from .layout import OFFSET_FRAMES
from .synths import FULL_SCALE, MIDDLE_C, PAD_SEED, RATE, c4_rate, centred, loop_length, supersaw

SUB_CYCLES = 4           # periods of middle C in the sub's loop: a plain wave needs no more
SUB_TONE = (1.0, 0.3, 0.12, 0.05)   # fundamental, octave, twelfth, double octave: weight, and a pitch small speakers show


def sub_wave():
    """The sub: a sine with a touch of its octave, twelfth and double
    octave, played in the octave from C-1 (33 to 62 Hz), under the bass."""
    length = loop_length(SUB_CYCLES, 0)
    wave = centred(harmonics(length, SUB_CYCLES, SUB_TONE, phases=(0.0, 0.25, 0.5, 0.75)))
    start = quiet_index(wave)   # the loop is the whole wave: it starts at its quietest frame, not on a step
    return normalised(wave[start:] + wave[:start], FULL_SCALE, clip16), c4_rate(length, SUB_CYCLES)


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


VOX_RATE = 32000         # Hz at C-5, as the other leads
VOX_CYCLES = 384         # periods of C-5 in the loop (0.73 s): one vowel turn
VOX_HARMONICS = 28       # on C-5: to 14.6 kHz
VOX_VOICES = ((0, 1.0), (-2, 0.45), (2, 0.45))   # (periods a loop off, weight): a slow chorus
# Two vowels, "ah" and "oh", as (centre Hz, width Hz, gain) resonances over a
# saw's harmonics: the lead turns from one to the other and back once a loop,
# a voice shaping a long note. A fixed presence peak near 3 kHz lets it cut
# through without brightness above it.
VOWELS = (((800, 260, 1.0), (1150, 300, 0.7), (2900, 700, 0.9)),
          ((450, 200, 1.0), (800, 260, 0.8), (2830, 700, 0.8)))
# Air: a broad lift over the upper harmonics (on C-5; the hook sings an
# octave and more above, where it lies from 6 to 10 kHz), breath over the
# vowel rather than a brighter vowel.
VOX_AIR = (3600, 1800, 0.6)
# The closed vowel every note opens from, "oo" (300, 870, 2240 Hz), over
# VOX_OPENING on C-5 (about 0.15 s where the hook sings): a voice's "w".
VOX_CLOSED = ((300, 150, 1.0), (870, 250, 0.5), (2240, 600, 0.25))
VOX_OPENING = 0.25
VOX_ONSET_FRAMES = 32    # the first frames rise from 0: no step when a note opens
VOX_FLOOR = 0.3          # a harmonic far from every resonance keeps this share
VOX_DRIVE = 2.6


def vowel_gain(frequency, vowel):
    """A harmonic's gain at `frequency` under a vowel's resonances."""
    return VOX_FLOOR + sum(gain / (1 + ((frequency - centre) / width) ** 2)
                           for centre, width, gain in vowel + (VOX_AIR,))


def vox_wave():
    """The hook's voice: three saws (one on the pitch, two drifting a couple
    of periods a loop either side) whose harmonics are shaped by the
    resonances of a vowel that turns from "ah" to "oh" and back over the
    loop, soft clipped: a singing, talking lead, not a preset's saw. Every
    note opens from a closed "oo" into its vowel ("wah"), before the loop.
    Built on C-5; returns the wave, its loop's start and length, its C-4
    rate and the sample offset (9xx) at which it sings "oh" instead of
    "ah"."""
    length = int(round(VOX_CYCLES * VOX_RATE / (2 * MIDDLE_C)))
    count = min(VOX_HARMONICS, int(VOX_RATE / (4 * MIDDLE_C)))
    shapes = []
    for vowel in VOWELS + (VOX_CLOSED,):
        total = [0.0] * length
        for detune, weight in VOX_VOICES:
            tone = [vowel_gain(k * 2 * MIDDLE_C, vowel) / k for k in range(1, count + 1)]
            phases = scattered_phases(count, VOX_SEED + detune) if detune else None
            for i, v in enumerate(harmonics(length, VOX_CYCLES + detune, tone, phases=phases)):
                total[i] += weight * v
        shapes.append(total)
    turn = [0.5 - 0.5 * math.cos(2 * math.pi * i / length) for i in range(length)]
    mixed = [a + (b - a) * t for a, b, t in zip(shapes[0], shapes[1], turn)]
    top = max(abs(v) for v in mixed)
    clipped = [math.tanh(VOX_DRIVE * v / top) for v in mixed]
    wave = without_drift(clipped)
    slow = [c - w for c, w in zip(clipped, wave)]
    start = quiet_index(wave)   # the loop starts where the wave is quietest, not on a saw's edge
    # The opening: the same partials, running on into the loop's first frame,
    # turning from the closed vowel to the loop's over VOX_OPENING.
    frames = int(VOX_OPENING * VOX_RATE)
    opening = []
    for i in range(frames):
        at = (start - frames + i) % length
        w = 0.5 - 0.5 * math.cos(math.pi * i / frames)
        v = shapes[2][at] * (1 - w) + mixed[at] * w
        opening.append(math.tanh(VOX_DRIVE * v / top) - slow[at])
    opening = [v * min(1.0, i / VOX_ONSET_FRAMES) for i, v in enumerate(opening)]
    sample = normalised(opening + wave[start:] + wave[:start], FULL_SCALE * 0.9, clip16)
    oh = frames + (length // 2 - start) % length
    return sample, frames, length, c4_rate(length, VOX_CYCLES), chop_offset(sample, oh)


CHOP_SLOPE_WEIGHT = 0.25  # how much a steep start counts against a chop, against one away from zero
VOX_CHOP_REACH = 4096    # frames either side of the loop's "oh" that a chop may start at


def chop_offset(sample, around):
    """The sample offset (9xx: steps of OFFSET_FRAMES) nearest the frame
    `around` at which the wave is near zero and moves least: a note struck
    there sings the other vowel without a step at its start."""
    steps = range(max(1, (around - VOX_CHOP_REACH) // OFFSET_FRAMES),
                  min(len(sample) - 1, around + VOX_CHOP_REACH) // OFFSET_FRAMES + 1)
    return min(steps, key=lambda k: abs(sample[k * OFFSET_FRAMES]) +
               CHOP_SLOPE_WEIGHT * abs(sample[k * OFFSET_FRAMES + 1] - sample[k * OFFSET_FRAMES]))


DRIFT_BINS = 12          # the loop's slowest components (up to 16 Hz) that clipping a changing vowel leaves


def without_drift(loop):
    """A loop less its mean and its slowest sinusoids (whole turns over the
    loop): soft clipping a wave whose shape changes over the loop shifts its
    centre with it, a rumble under every note."""
    n = len(loop)
    out = centred(loop)
    for k in range(1, DRIFT_BINS + 1):
        cos = [math.cos(2 * math.pi * k * i / n) for i in range(n)]
        sin = [math.sin(2 * math.pi * k * i / n) for i in range(n)]
        a = 2 * sum(v * c for v, c in zip(out, cos)) / n
        b = 2 * sum(v * s for v, s in zip(out, sin)) / n
        out = [v - a * c - b * s for v, c, s in zip(out, cos, sin)]
    return out


VOX_SEED = 53
