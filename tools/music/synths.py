"""The pitched instruments, all synthesised as 16-bit loops at rates that keep
their highs: leads, bell, flute, bass, pad and stab.

Each wave holds a whole number of periods of its note in its loop, so the loop
repeats without a seam, and returns with the rate at which it must play at
C-4 to sound middle C (every written note sounds at its own pitch)."""
import math

from .dsp import clip16, harmonics, highpass, noise, normalised, partials, quiet_start, saturate, saw, square

RATE = 44100             # Hz: the rate every pitched wave is built at
MIDDLE_C = 261.6256      # Hz
FULL_SCALE = 30000       # a 16-bit wave's peak, 1 dB under full scale
GOLDEN = (math.sqrt(5) - 1) / 2


def c4_rate(length, cycles):
    """The rate at which a loop of `length` frames holding `cycles` periods
    sounds middle C."""
    return MIDDLE_C * length / cycles


def loop_length(cycles, octave, rate=RATE):
    """Frames of a loop holding `cycles` periods of the C `octave` octaves above
    middle C at `rate`, to the nearest frame."""
    return int(round(cycles * rate / (MIDDLE_C * 2 ** octave)))


def lead_wave(cycles=128, middle=None, edges=None, spread=0.4, drive=0.0):
    """A saw and a square on the pitch, with two saws a cycle a loop either side
    (an eighth of a semitone at 128 cycles) that have no fundamental: their
    harmonics shimmer against the middle voice, a thick lead, while the
    fundamental stays steady. Built on C-5, with harmonics to 10 kHz there."""
    length = loop_length(cycles, 1)
    middle = middle or [0.5 * a + 0.7 * b for a, b in zip(saw(19, 12.0), square(19, 8.0))]
    edges = edges or [0.0] + saw(19, 12.0)[1:]
    total = harmonics(length, cycles, middle)
    for detune in (-1, 1):
        for i, v in enumerate(harmonics(length, cycles + detune, edges)):
            total[i] += spread * v
    if drive:
        total = saturate(normalised(total, 1.0, float), drive)
    return quiet_start(normalised(total, FULL_SCALE, clip16)), c4_rate(length, cycles)


BRIGHT_CYCLES = 64       # a quarter of a semitone between the voices: a wider, faster shimmer
BRIGHT_DRIVE = 2.0


def bright_lead_wave():
    """The last chorus's lead: the saw to the fore, upper harmonics barely
    rolled off, the detuned saws twice as far out and louder, soft clipped so
    that it plays as loud as the first lead for the same peak."""
    middle = [0.8 * a + 0.35 * b for a, b in zip(saw(19, 40.0), square(19, 12.0))]
    edges = [0.0] + saw(19, 30.0)[1:]
    return lead_wave(BRIGHT_CYCLES, middle, edges, 0.6, BRIGHT_DRIVE)


PULSE_WIDTH = 0.3        # of a period: a hollow, nasal pulse


def pulse_lead_wave():
    """The second lead colour (solo and bridge): a narrow pulse, hollow and
    reedy where the first lead is round, with one voice a cycle a loop sharp
    for a slow phasing instead of the first lead's shimmer."""
    cycles = 96
    length = loop_length(cycles, 1)
    tone = [math.sin(math.pi * k * PULSE_WIDTH) / k * math.exp(-k / 14.0) for k in range(1, 20)]
    total = harmonics(length, cycles, tone)
    for i, v in enumerate(harmonics(length, cycles + 1, tone, 0.3)):
        total[i] += 0.5 * v
    total = saturate(normalised(total, 1.0, float), PULSE_DRIVE)
    return quiet_start(normalised(total, FULL_SCALE, clip16)), c4_rate(length, cycles)


def attack_then_loop(length, cycles, attack, count, amplitude, extra=None):
    """A wave of `attack` frames whose harmonics follow `amplitude(k, frame)`,
    then one loop of `length` frames holding `cycles` periods at the loop's
    (steady) amplitudes; `extra(frame)` adds an unpitched part to the attack.
    The loop continues the attack's phases, so the join has no seam."""
    waves = partials(length, cycles, count)
    steady = [amplitude(k, attack) for k in range(1, count + 1)]
    out = []
    for i in range(attack + length):
        at = min(i, attack)
        value = sum((amplitude(k, at) if i < attack else steady[k - 1]) * wave[i % length]
                    for k, wave in enumerate(waves, start=1) if wave is not None)
        out.append(value + (extra(i) if extra and i < attack else 0.0))
    return out


BELL_CYCLES = 16         # periods of C-5 in the bell's loop
BELL_ATTACK = 0.35       # s of bright attack before the loop


def bell_wave():
    """An electric-piano bell: a tine (a partial near the 14th harmonic) and
    bright harmonics that die within the first 0.35 s over a round
    fundamental, then a loop of the fundamental and a little octave that the
    envelope lets decay. Built on C-5."""
    length = loop_length(BELL_CYCLES, 1)
    attack = int(BELL_ATTACK * RATE)
    start = [1.0, 0.6, 0.3, 0.45, 0.2, 0.1, 0.12, 0.05]
    end = [1.0, 0.16, 0.03, 0.0, 0.0, 0.0, 0.0, 0.0]
    tine_hz = 14.2 * MIDDLE_C * 2

    def amplitude(k, frame):
        fade = math.exp(-frame / (0.08 * RATE))
        return end[k - 1] + (start[k - 1] - end[k - 1]) * fade

    def tine(frame):
        return 0.35 * math.sin(2 * math.pi * tine_hz * frame / RATE) * math.exp(-frame / (0.025 * RATE))

    wave = attack_then_loop(length, BELL_CYCLES, attack, len(start), amplitude, tine)
    return normalised(wave, FULL_SCALE, clip16), attack, length, c4_rate(length, BELL_CYCLES)


FLUTE_CYCLES = 16
FLUTE_ATTACK = 0.09      # s of breath before the loop
FLUTE_RAMP = 32          # frames of fade-in, so that the breath does not open on a step


def flute_wave():
    """A rounded square, mostly fundamental with soft odd harmonics, whose
    first 90 ms carry a puff of breath (high-passed noise dying away) while
    the tone swells in under it: a note that speaks like a blown one. Built
    on C-5."""
    length = loop_length(FLUTE_CYCLES, 1)
    attack = int(FLUTE_ATTACK * RATE)
    tone = [(1.0 / (k * k) if k % 2 else 0.0) for k in range(1, 14)]
    tone[1] = 0.08
    breath = highpass(noise(attack, 53), 1500, RATE)

    def amplitude(k, frame):
        return tone[k - 1] * (0.6 + 0.4 * frame / attack)

    def puff(frame):
        return 0.25 * breath[frame] * (1.0 - frame / attack) ** 2

    wave = attack_then_loop(length, FLUTE_CYCLES, attack, len(tone), amplitude, puff)
    wave = [v * min(1.0, (i + 1) / FLUTE_RAMP) for i, v in enumerate(wave)]
    return normalised(wave, FULL_SCALE, clip16), attack, length, c4_rate(length, FLUTE_CYCLES)


BASS_CYCLES = 8          # periods of C-3 in the bass's loop
BASS_ATTACK = 0.05       # s of a brighter attack settling onto the loop
BASS_RAMP = 32           # frames of fade-in: the bright wave has no quiet point to start on
BASS_DRIVE = 2.0         # soft clipping: a denser bass for the same peak


def bass_tone(bright):
    """The bass's harmonic amplitudes: a saw and a square rolled off above
    `bright`, the fundamental held 6 dB down so that the bass sits on its
    second and third harmonics and leaves the lowest octave to the kick."""
    tone = [a + 0.6 * b for a, b in zip(saw(40, bright), square(40, 0.75 * bright))]
    tone[0] *= 0.5
    return tone


def bass_wave():
    """A plucked bass: a bright attack (a filter envelope's opening) that
    settles onto a round loop with an edge, its crests rounded off by soft
    clipping. Built on C-3."""
    length = loop_length(BASS_CYCLES, -1)
    attack = int(BASS_ATTACK * RATE)
    body, bright = bass_tone(9.0), bass_tone(30.0)

    def amplitude(k, frame):
        mix = (1.0 - frame / attack) ** 2
        return body[k - 1] + (bright[k - 1] - body[k - 1]) * mix

    wave = attack_then_loop(length, BASS_CYCLES, attack, len(body), amplitude)
    wave = saturate(normalised(wave, 1.0, float), BASS_DRIVE)
    wave = [v * min(1.0, (i + 1) / BASS_RAMP) for i, v in enumerate(wave)]
    return normalised(wave, FULL_SCALE, clip16), attack, length, c4_rate(length, BASS_CYCLES)


PAD_CYCLES = 130         # periods of the middle voice in the pad's half-second loop (C-4 rate)
PAD_VOICES = ((-2, 0.55), (-1, 0.8), (0, 1.0), (1, 0.8), (2, 0.55))   # (cycles a loop off, weight)
PAD_DRIVE, STAB_DRIVE, PULSE_DRIVE = 2.5, 2.0, 2.0


def supersaw(cycles, voices, count, brightness, seconds, drive):
    """Saws a cycle a loop apart (a chorus that beats at 2 Hz a step on
    middle C), at scattered phases so that they beat in turn, not together:
    an ensemble, not a tremolo. Built on middle C, harmonics to `count`.
    Where the voices' crests meet they are rounded off by soft clipping
    (`drive`): unclipped, the sum peaks 10 dB over its RMS and would set the
    mix's headroom."""
    length = int(round(seconds * RATE))
    total = [0.0] * length
    for number, (detune, weight) in enumerate(voices):
        for i, v in enumerate(harmonics(length, cycles + detune, saw(count, brightness), number * GOLDEN)):
            total[i] += weight * v
    total = saturate(normalised(total, 1.0, float), drive)
    return quiet_start(normalised(total, FULL_SCALE, clip16)), c4_rate(length, cycles)


def pad_wave():
    """The pad: five saws, harmonics to 11 kHz on middle C, gently rolled off."""
    return supersaw(PAD_CYCLES, PAD_VOICES, 42, 30.0, 0.5, PAD_DRIVE)


STAB_CYCLES = 65         # a quarter-second loop: the stab's voices beat twice as fast


def stab_wave():
    """The stab: three brighter saws, harmonics to 16 kHz on middle C."""
    return supersaw(STAB_CYCLES, ((-1, 0.8), (0, 1.0), (1, 0.8)), 60, 30.0, 0.25, STAB_DRIVE)
