"""The pitched instruments but the leads (leads.py), all synthesised as 16-bit
loops at rates that keep their highs: bell, bass, pad and stab.

Each wave holds a whole number of periods of its note in its loop, so the loop
repeats without a seam, and returns with the rate at which it must play at
C-4 to sound middle C (every written note sounds at its own pitch)."""
import math

from .dsp import (clip16, harmonics, normalised, partials, quiet_start, saturate, saw,
                  scattered_phases, square)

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
BELL_ATTACK = 0.4        # s of bright attack before the loop
BELL_INDEX = (3.5, 1.0)  # the body's modulation index at the strike and in the loop
BELL_INDEX_DECAY = 0.08  # s
TINE_RATIO, TINE_LEVEL, TINE_DECAY = 14, 0.3, 0.03      # the tine: a high partial that dies at once
SHIMMER_RATIO, SHIMMER_LEVEL, SHIMMER_DECAY = 3.5, 0.25, 0.08   # an inharmonic bell partial
NOTE_RAMP = 32           # frames of fade-in, so that a bright attack does not open on a step
BELL_DRIVE = 1.5         # soft clipping: the strike's crest rounded off, the loop as loud for its peak


def bell_wave():
    """An electric-piano bell built as two-operator FM: a body whose
    modulation index falls from bright to round within the first tenth of a
    second, a tine fourteen times its pitch and a bell partial between its
    third and fourth harmonics that both die within the attack, then a loop
    of the round body that the envelope lets decay. Built on C-5."""
    length = loop_length(BELL_CYCLES, 1)
    attack = int(BELL_ATTACK * RATE)
    bright, round_ = BELL_INDEX
    wave = []
    for i in range(attack + length):
        t = min(i, attack) / RATE
        theta = 2 * math.pi * BELL_CYCLES * i / length
        index = round_ + (bright - round_) * math.exp(-t / BELL_INDEX_DECAY)
        value = math.sin(theta + index * math.sin(theta))
        if i < attack:
            value += TINE_LEVEL * math.exp(-t / TINE_DECAY) * math.sin(TINE_RATIO * theta + math.sin(theta))
            value += SHIMMER_LEVEL * math.exp(-t / SHIMMER_DECAY) * math.sin(SHIMMER_RATIO * theta)
        wave.append(value)
    wave = saturate(normalised(wave, 1.0, float), BELL_DRIVE)
    wave = [v * min(1.0, (i + 1) / NOTE_RAMP) for i, v in enumerate(wave)]
    return normalised(wave, FULL_SCALE, clip16), attack, length, c4_rate(length, BELL_CYCLES)


BASS_CYCLES = 8          # periods of C-3 in the bass's loop
BASS_ATTACK = 0.05       # s of a brighter attack settling onto the loop
BASS_RAMP = 32           # frames of fade-in: the bright wave has no quiet point to start on
BASS_DRIVE = 2.0         # soft clipping: a denser bass for the same peak


BASS_FUNDAMENTAL = 0.35  # the bass's fundamental against a saw's: 9 dB down, the lowest octave is the kick's


def bass_tone(bright):
    """The bass's harmonic amplitudes: a saw and a square rolled off above
    `bright`, the fundamental held down so that the bass sits on its
    second and third harmonics and leaves the lowest octave to the kick."""
    tone = [a + 0.6 * b for a, b in zip(saw(40, bright), square(40, 0.75 * bright))]
    tone[0] *= BASS_FUNDAMENTAL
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
PAD_VOICES = ((-2, 0.6), (-1, 0.85), (0, 1.0), (1, 0.85), (2, 0.6))   # (cycles a loop off, weight)
PAD_DRIVE, STAB_DRIVE = 3.5, 3.0
STEADY_HARMONICS = 2     # the detuned voices leave these lowest harmonics to the middle one
PAD_SEED = 7


def supersaw(cycles, voices, count, brightness, seconds, drive, seed=PAD_SEED, carve=None):
    """Saws a cycle a loop apart (a chorus that beats at 2 Hz a step on
    middle C), every harmonic of every voice at a scattered phase, so that
    they beat in turn, not together: an ensemble, not a tremolo. The
    detuned voices leave the lowest STEADY_HARMONICS harmonics to the middle
    one, so that the chord's body holds steady (within 1.5 dB over the
    loop) while its upper harmonics shimmer. Built on middle C, harmonics to
    `count`, each scaled by `carve(k)` when given. Where the voices' crests
    meet they are rounded off by soft clipping (`drive`)."""
    length = int(round(seconds * RATE))
    total = [0.0] * length
    for number, (detune, weight) in enumerate(voices):
        tone = saw(count, brightness)
        if carve:
            tone = [a * carve(k) for k, a in enumerate(tone, start=1)]
        if detune:
            tone = [0.0] * STEADY_HARMONICS + tone[STEADY_HARMONICS:]
        phases = scattered_phases(count, seed + number)
        for i, v in enumerate(harmonics(length, cycles + detune, tone, phases=phases)):
            total[i] += weight * v
    total = centred(saturate(normalised(total, 1.0, float), drive))
    return quiet_start(normalised(total, FULL_SCALE, clip16)), c4_rate(length, cycles)


def centred(loop):
    """A loop with its mean taken out: soft clipping bends a wave whose crests
    are uneven off centre, and a loop's offset would play as DC under every note."""
    mean = sum(loop) / len(loop)
    return [v - mean for v in loop]


# The pad leaves the lead its band: on middle C its harmonics from the fourth
# to the fifteenth (1-4 kHz) play at PAD_CARVE of a saw's, the body below and
# the air above at full.
PAD_CARVED = range(4, 16)
PAD_CARVE = 0.45


def pad_carve(k):
    return PAD_CARVE if k in PAD_CARVED else 1.0


def pad_wave(seed=PAD_SEED):
    """The pad: five saws, harmonics to 15 kHz on middle C, gently rolled off,
    with a dip where the lead sings."""
    return supersaw(PAD_CYCLES, PAD_VOICES, 60, 30.0, 0.5, PAD_DRIVE, seed, pad_carve)


PAD_RIGHT_SEED = PAD_SEED + 20


def pad_right_wave():
    """The pad's twin for the right side: the same five saws with their
    harmonics at other phases, so that the two sides beat differently and the
    chord is heard wide rather than in the middle."""
    return pad_wave(PAD_RIGHT_SEED)


STAB_CYCLES = 65         # a quarter-second loop: the stab's voices beat twice as fast


def stab_wave():
    """The stab: three brighter saws, harmonics to 16 kHz on middle C."""
    return supersaw(STAB_CYCLES, ((-1, 0.8), (0, 1.0), (1, 0.8)), 60, 40.0, 0.25, STAB_DRIVE, PAD_SEED + 10)


def hit_wave():
    """The last hit: five saws spread wider and warmer than the stab's
    three, a chord to ring out rather than to speak."""
    return supersaw(STAB_CYCLES, ((-2, 0.6), (-1, 0.85), (0, 1.0), (1, 0.85), (2, 0.6)), 60, 28.0, 0.25,
                    STAB_DRIVE, PAD_SEED + 40)
