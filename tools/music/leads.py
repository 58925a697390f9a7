"""The echo's voice, synthesised as 16-bit loops with movement in them:
detuned voices that beat against a steady middle one, and a pulse width
and a brightness that breathe once over the loop, so that a held note
lives instead of standing still like a test tone.

A loop of LOOP_CYCLES periods of C-5 lasts about three quarters of a
second at LEAD_RATE; every voice holds a whole number of periods in it (a
detuned voice a few periods more or fewer), so the loop repeats without a
seam. Built on C-5, harmonics to 15.7 kHz there."""
import math

from .dsp import clip16, harmonics, quiet_index, saw, scattered_phases
from .synths import FULL_SCALE, MIDDLE_C, c4_rate

LEAD_RATE = 32000        # Hz at C-5: 16 kHz of bandwidth, three quarters of a second in 48 KB
LOOP_CYCLES = 384        # periods of C-5 in the loop (0.73 s): the slowest beat and sweep it can hold
HARMONICS = 30           # on C-5: to 15.7 kHz, under LEAD_RATE's Nyquist
# The leads' peak: at the levels the arrangement gives them they then sit
# over the drums (the snare's backbeat comes through), not on top of them.
LEAD_PEAK = 0.8 * FULL_SCALE


PHASE_SEED = 11          # the detuned saws' harmonics at scattered phases: their crests do not meet


def loop_frames(rate=LEAD_RATE):
    """Frames of a loop holding LOOP_CYCLES periods of C-5 at `rate`."""
    return int(round(LOOP_CYCLES * rate / (2 * MIDDLE_C)))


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


def lead_tone(voices, pulse, pulse_level, brightness, length, rate):
    """The unclipped sum of a lead's voices over one loop of `length` frames:
    saws detuned by `voices` ((periods a loop off, weight); the ones off
    pitch leave their fundamental to the steady middle and have their
    harmonics at scattered phases) over a breathing pulse (`pulse`: widths
    and roll-offs) on the pitch. Harmonics stay under `rate`'s Nyquist."""
    count = min(HARMONICS, int(rate / (4 * MIDDLE_C)))
    total = [pulse_level * v for v in breathing_pulse(length, LOOP_CYCLES, *pulse, count=count)]
    for detune, weight in voices:
        tone = saw(count, brightness)
        phases = None
        if detune:
            tone = [0.0] + tone[1:]
            phases = scattered_phases(count, PHASE_SEED + detune)
        for i, v in enumerate(harmonics(length, LOOP_CYCLES + detune, tone, phases=phases)):
            total[i] += weight * v
    return total


# The filter envelope baked into a lead: every note opens on the bright tone
# and closes onto the loop's darker one over ATTACK_SECONDS (a curve with
# this time constant), so that a line speaks at each note and then sings,
# neither dull nor piercing on its held notes.
ATTACK_SECONDS = 0.25
ONSET_FRAMES = 32        # a note's first frames rise from 0 (1 ms at LEAD_RATE): no click at its start
CLOSING = 0.08           # s


def lead(voices, pulse, pulse_level, drive, brightness, peak=LEAD_PEAK, opening=None, rate=LEAD_RATE):
    """A lead of detuned saws over a breathing pulse (lead_tone), soft clipped
    (`drive`) so that it plays loud for its peak. With `opening` (a
    brightness and the pulse's roll-offs), each note opens on that tone and
    closes onto the loop's over ATTACK_SECONDS before the loop: returns the
    wave, its loop's start, its loop's length and its C-4 rate."""
    length = loop_frames(rate)
    steady = lead_tone(voices, pulse, pulse_level, brightness, length, rate)
    top = max(abs(v) for v in steady)
    loop = [math.tanh(drive * v / top) for v in steady]
    start = quiet_index(loop)
    attack = []
    if opening is not None:
        bright_brightness, bright_rolls = opening
        bright = lead_tone(voices, (pulse[0], bright_rolls), pulse_level, bright_brightness, length, rate)
        frames = int(ATTACK_SECONDS * rate)
        floor = math.exp(-ATTACK_SECONDS / CLOSING)
        for i in range(frames):
            mix = (math.exp(-i / rate / CLOSING) - floor) / (1 - floor)
            at = (start - frames + i) % length
            attack.append(math.tanh(drive * (mix * bright[at] + (1 - mix) * steady[at]) / top))
    mean = sum(loop) / len(loop)   # soft clipping leaves the loop off centre: no DC under every note
    wave = [v - mean for v in attack + loop[start:] + loop[:start]]
    if attack:   # the attack starts wherever the bright tone is: it rises from 0, not on a step
        wave = [v * min(1.0, i / ONSET_FRAMES) for i, v in enumerate(wave[:ONSET_FRAMES])] + wave[ONSET_FRAMES:]
    scale = peak / max(abs(v) for v in wave)
    return [clip16(v * scale) for v in wave], len(attack), length, c4_rate(length, LOOP_CYCLES)


ECHO_RATE = 16000        # Hz at C-5: nothing over 8 kHz, the echo sits behind the line it repeats
ECHO_BRIGHTNESS = 6.0


def echo_lead_wave():
    """The lead's echo, a voice of its own: five saws beating against each
    other, dark and soft, at half the rate: behind the line, not a copy of
    it."""
    return lead(((0, 1.0), (-1, 0.5), (1, 0.5), (-3, 0.35), (3, 0.35)),
                ((0.5, 0.3), (4.0, 8.0)), 0.5, 1.2, ECHO_BRIGHTNESS, rate=ECHO_RATE)
