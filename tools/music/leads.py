"""The three lead colours, synthesised as 16-bit loops with movement in them:
detuned voices that beat against a steady middle one, and a pulse width
and a brightness that breathe once over the loop, so that a held note
lives instead of standing still like a test tone.

A loop of LOOP_CYCLES periods of C-5 lasts about three quarters of a
second at LEAD_RATE; every voice holds a whole number of periods in it (a
detuned voice a few periods more or fewer), so the loop repeats without a
seam. Built on C-5, harmonics to 15.7 kHz there."""
import math

from .dsp import clip16, harmonics, normalised, saturate, saw, scattered_phases
from .synths import FULL_SCALE, MIDDLE_C, c4_rate, centred, quiet_start

LEAD_RATE = 32000        # Hz at C-5: 16 kHz of bandwidth, three quarters of a second in 48 KB
LOOP_CYCLES = 384        # periods of C-5 in the loop (0.73 s): the slowest beat and sweep it can hold
HARMONICS = 30           # on C-5: to 15.7 kHz, under LEAD_RATE's Nyquist
# The leads' peak: at the levels the arrangement gives them they then sit
# over the drums (the snare's backbeat comes through), not on top of them.
LEAD_PEAK = 0.8 * FULL_SCALE
BRIGHT_PEAK = 0.95 * FULL_SCALE   # the last chorus's lead, at full volume there, 1.5 dB over the others


PHASE_SEED = 11          # the detuned saws' harmonics at scattered phases: their crests do not meet


def loop_frames():
    """Frames of a loop holding LOOP_CYCLES periods of C-5 at LEAD_RATE."""
    return int(round(LOOP_CYCLES * LEAD_RATE / (2 * MIDDLE_C)))


def breathing_pulse(length, cycles, widths, brightness, count=HARMONICS):
    """A band-limited pulse (a saw less a saw a width later) whose width
    moves from widths[0] to widths[1] and back and whose roll-off opens from
    brightness[0] to brightness[1] and back, once over the loop: a slow
    pulse-width and filter sweep. Harmonics at or above half the frames a
    period are left out."""
    narrow, wide = widths
    dull, bright = brightness
    limit = min(count, (length // cycles - 1) // 2)
    out = []
    for i in range(length):
        turn = 0.5 - 0.5 * math.cos(2 * math.pi * i / length)
        width = narrow + (wide - narrow) * turn
        roll = dull + (bright - dull) * turn
        theta = 2 * math.pi * cycles * i / length
        out.append(sum(math.exp(-k / roll) / k * (math.sin(k * theta) - math.sin(k * (theta - 2 * math.pi * width)))
                       for k in range(1, limit + 1)))
    return out


def lead(voices, pulse, pulse_level, drive, brightness, peak=LEAD_PEAK):
    """A lead of saws detuned by `voices` ((periods a loop off, weight); the
    ones off pitch leave their fundamental to the steady middle and have
    their harmonics at scattered phases), over a
    breathing pulse (`pulse`: widths and roll-offs) on the pitch, soft
    clipped (`drive`) so that it plays loud for its peak."""
    length = loop_frames()
    total = [pulse_level * v for v in breathing_pulse(length, LOOP_CYCLES, *pulse)]
    for detune, weight in voices:
        tone = saw(HARMONICS, brightness)
        phases = None
        if detune:
            tone = [0.0] + tone[1:]
            phases = scattered_phases(HARMONICS, PHASE_SEED + detune)
        for i, v in enumerate(harmonics(length, LOOP_CYCLES + detune, tone, phases=phases)):
            total[i] += weight * v
    total = centred(saturate(normalised(total, 1.0, float), drive))
    return quiet_start(normalised(total, peak, clip16)), c4_rate(length, LOOP_CYCLES)


def lead_wave():
    """The first lead: a saw on the pitch and four more beating against it,
    a cycle and three cycles a loop either side (5 and 14 cents on C-5),
    over a square whose width and brightness breathe: a round, moving lead."""
    return lead(((0, 1.0), (-1, 0.5), (1, 0.5), (-3, 0.35), (3, 0.35)),
                ((0.5, 0.3), (12.0, 30.0)), 0.5, 1.8, 30.0)


def bright_lead_wave():
    """The last chorus's lead: a supersaw of seven, spread to 23 cents, its
    saws barely rolled off, over a thin pulse that opens up, soft clipped
    harder: wide, bright and cutting."""
    return lead(((0, 1.0), (-1, 0.7), (1, 0.7), (-3, 0.55), (3, 0.55), (-5, 0.4), (5, 0.4)),
                ((0.25, 0.12), (20.0, 60.0)), 0.4, 3.0, 80.0, BRIGHT_PEAK)


def pulse_lead_wave():
    """The verse's lead: a narrow pulse whose width sweeps from reedy to
    hollow and back, with one saw two cycles a loop sharp for a slow
    phasing: nasal and vocal where the first lead is round."""
    return lead(((2, 0.35),), ((0.3, 0.12), (14.0, 30.0)), 1.0, 2.0, 30.0)
