"""The pitched synthesised instruments: leads, bell, flute, bass, pads and stabs."""
from fractions import Fraction
import math

from .dsp import (clip16, clip8, harmonics, highpass, noise, normalised, quiet_index, quiet_start, saturate, saw, square)
from .layout import CYCLE, SAMPLE_RATE


def lead_wave(cycles=128, middle=None, edges=None, spread=0.4, drive=0.0):
    """A saw and a square on the pitch, with two saws a cycle a loop either side
    (an eighth of a semitone) that have no fundamental: their harmonics shimmer
    against the middle voice, a thick lead, while the fundamental stays steady
    (the level swings 2 dB over the loop, not the 12 dB of voices beating at
    the fundamental). 128 periods long, so the shimmer is slow."""
    length = cycles * CYCLE
    middle = middle or [0.5 * a + 0.7 * b for a, b in zip(saw(15, 10.0), square(15, 6.0))]
    edges = edges or [0.0] + saw(15, 10.0)[1:]
    total = harmonics(length, cycles, middle)
    for detune in (-1, 1):
        for i, v in enumerate(harmonics(length, cycles + detune, edges)):
            total[i] += spread * v
    if drive:
        total = saturate(normalised(total, 1.0, float), drive)
    return quiet_start(normalised(total, 127, clip8))


BRIGHT_CYCLES = 64       # a quarter of a semitone between the voices: a wider, faster shimmer
BRIGHT_DRIVE = 2.0


def bright_lead_wave():
    """The last chorus's lead: the same build with the saw to the fore (less
    of the hollow square), upper harmonics barely rolled off, and the
    detuned saws twice as far out and louder: brighter and wider, a lead
    that has opened up for the climax. The voices' peaks are rounded off by
    soft clipping: unclipped, their sum stands 10 dB over its RMS (the
    plain lead 6 dB) and would play 4 dB quieter at the same volume."""
    middle = [0.8 * a + 0.35 * b for a, b in zip(saw(15, 40.0), square(15, 12.0))]
    edges = [0.0] + saw(15, 30.0)[1:]
    return lead_wave(BRIGHT_CYCLES, middle, edges, 0.6, BRIGHT_DRIVE)


BELL_ATTACK = 8          # periods of bright attack before the one-period loop


def bell_wave():
    """An electric-piano bell: bright upper harmonics that die within the first
    eight periods, then a loop of one soft period (the envelope does the rest)."""
    start = [1.0, 0.7, 0.25, 0.55, 0.3, 0.0, 0.18]
    end = [1.0, 0.14, 0.03, 0.0, 0.0, 0.0, 0.0]
    length = (BELL_ATTACK + 1) * CYCLE
    out = []
    for i in range(length):
        fade = math.exp(-i / 40.0) if i < BELL_ATTACK * CYCLE else 0.0
        out.append(sum((e + (s - e) * fade) * math.sin(2 * math.pi * k * i / CYCLE)
                       for k, (s, e) in enumerate(zip(start, end), start=1)))
    return normalised(out, 30000, clip16)


FLUTE_ATTACK = 10        # periods of breath before the one-period loop
FLUTE_RAMP = 8           # frames of fade-in, so that the breath does not open on a step


def flute_wave():
    """A rounded square: mostly fundamental with soft odd harmonics. Its first
    FLUTE_ATTACK periods carry a puff of breath (high-passed noise dying away)
    while the tone swells in under it, then the tone loops on one period: a
    note that speaks like a blown one. 8-bit: the loop's rounding is the same
    every period, a faint fixed harmonic, not hiss."""
    amplitudes = [(1.0 / (k * k) if k % 2 else 0.0) for k in range(1, 12)]
    amplitudes[1] = 0.08
    tone = harmonics(CYCLE, 1, amplitudes)
    attack = FLUTE_ATTACK * CYCLE
    breath = highpass(noise(attack, 53), 1200, SAMPLE_RATE)
    top = max(abs(v) for v in tone)
    out = []
    for i in range(attack + CYCLE):
        if i < attack:
            fade = i / attack
            ramp = min(1.0, (i + 1) / FLUTE_RAMP)
            out.append(ramp * (tone[i % CYCLE] * (0.6 + 0.4 * fade) + 0.3 * top * breath[i] * (1.0 - fade) ** 2))
        else:
            out.append(tone[i % CYCLE])
    return normalised(out, 110, clip8)


BASS_PERIOD = 2 * CYCLE  # frames: twice CYCLE for more harmonics, so retuned an octave up (relative note +12)
BASS_ATTACK = 6          # periods of a brighter attack before the one-period loop
BASS_RAMP = 8            # frames of fade-in: the wave has no quiet point to start on (2 ms at A1)


def bass_tone(bright):
    """The bass's harmonic amplitudes: a saw and a square rolled off above
    `bright`, the fundamental held 6 dB down."""
    tone = [a + 0.6 * b for a, b in zip(saw(31, bright), square(31, 0.75 * bright))]
    tone[0] *= 0.5
    return tone


def bass_wave():
    """A saw and a square with their upper harmonics rolled off: round, with an
    edge. The fundamental is held 6 dB down so that the bass sits on its second
    and third harmonics (110-330 Hz for A1) and leaves the lowest octave to the
    kick. Its first BASS_ATTACK periods open brighter and settle onto the
    one-period loop, as a filter envelope would: a pluck, so that every
    off-beat note speaks. It starts where the bright wave is flattest and
    fades in over BASS_RAMP frames. 8-bit: the loop's rounding is the same
    every period, a faint fixed harmonic, not noise."""
    body, bright = bass_tone(8.0), bass_tone(24.0)
    start = quiet_index(harmonics(BASS_PERIOD, 1, bright))
    attack = BASS_ATTACK * BASS_PERIOD
    out = []
    for i in range(attack + BASS_PERIOD):
        mix = (1.0 - i / attack) ** 2 if i < attack else 0.0
        phase = 2 * math.pi * (i + start) / BASS_PERIOD
        ramp = min(1.0, (i + 1) / BASS_RAMP)
        out.append(ramp * sum((b + (e - b) * mix) * math.sin(k * phase)
                              for k, (b, e) in enumerate(zip(body, bright), start=1)))
    return normalised(out, 127, clip8)


ROOT_CYCLES = 80         # cycles of a pad's lowest note in its loop
PAD_CYCLE = 16           # frames a period of the lowest note: played at half the C-4 rate (relative note -12)
PAD_NOTE = -12
PAD_VOICES = ((-1, 0.6), (0, 1.0), (1, 0.6))   # (cycles a loop off the note, weight)


GOLDEN = (math.sqrt(5) - 1) / 2


def pad_wave(intervals):
    """A voiced chord in one loop, each note three saws a cycle a loop apart (a
    slow chorus: the outer voices beat against the middle one at the loop's
    rate, 2.5-4.6 Hz over the voicing octave G3-F#4); each note is the nearest
    whole number of cycles to equal temperament (within 7 cents). Played on its
    lowest note, where it sounds: under the lead. The notes start at scattered
    phases, so their voices beat in turn, not together: an ensemble rather than
    a tremolo, and less peak for its loudness."""
    length = ROOT_CYCLES * PAD_CYCLE
    total = [0.0] * length
    for n, interval in enumerate(intervals):
        cycles = round(ROOT_CYCLES * 2 ** (interval / 12))
        for number, (detune, weight) in enumerate(PAD_VOICES):
            shift = (n * GOLDEN + number * (n / len(intervals) + 0.37)) % 1
            for i, v in enumerate(harmonics(length, cycles + detune, saw(8, 8.0), shift)):
                total[i] += weight * v
    return quiet_start(normalised(total, 120, clip8))


JUST = {0: Fraction(1), 3: Fraction(6, 5), 4: Fraction(5, 4), 5: Fraction(4, 3), 7: Fraction(3, 2),
        8: Fraction(8, 5), 9: Fraction(5, 3), 12: Fraction(2)}


def stab_wave(intervals):
    """The same voiced chord in just intonation, in the shortest loop that holds
    it whole: bright, static saws. Played on its lowest note."""
    ratios = [JUST[i] for i in intervals]
    scale = math.lcm(*(r.denominator for r in ratios))
    cycles = [int(r * scale) for r in ratios]
    length = cycles[0] * CYCLE
    total = [0.0] * length
    for c in cycles:
        for i, v in enumerate(harmonics(length, c, saw(16, 6.0))):
            total[i] += v
    return quiet_start(normalised(total, 120, clip8))


FINETUNE_CENTS = 100 / 128   # one step of an XM sample's finetune


def stab_finetune(intervals):
    """Finetune that centres a just chord on equal temperament: its notes lie
    up to 16 cents off (a just major third is 14 flat, a minor third 16 sharp),
    and an inversion's root is off by as much against the bass; shifted by the
    middle of those errors, no note of the chord is more than 8 cents off."""
    errors = [1200 * math.log2(JUST[i]) - 100 * i for i in intervals]
    return -round((max(errors) + min(errors)) / 2 / FINETUNE_CENTS)
