"""Signal building blocks for the synthesised instruments: waves, filters, noise, clipping."""
import math
import os
import random
import struct
import wave

SAMPLE_RATE = 8363       # Hz: XM plays a sample unshifted at C-4 at this rate
FINETUNE_STEPS = 128     # finetune steps in a semitone
SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "samples")


def clip16(value):
    """Round into a signed 16-bit sample."""
    return max(-32767, min(32767, int(round(value))))


def normalised(values, peak, clip):
    """Scale float samples so that the largest magnitude is `peak`."""
    top = max(abs(v) for v in values) or 1.0
    return [clip(v * peak / top) for v in values]


def harmonics(length, cycles, amplitudes, shift=0.0, phases=None):
    """A loop of `length` frames holding `cycles` periods of a harmonic series,
    started `shift` periods late, or with each harmonic at its own phase
    (`phases`, in periods) (harmonics at or above half the frames a period
    are left out: no aliasing). The loop repeats without a seam: every
    partial holds a whole number of periods."""
    table = sine_table(length)
    out = [0.0] * length
    for k, amplitude in enumerate(amplitudes, start=1):
        if amplitude == 0.0 or 2 * k * cycles >= length:
            continue
        step = k * cycles
        turn = phases[k - 1] if phases is not None else k * shift / cycles if cycles else 0.0
        offset = int(round(turn * length))
        out = [o + amplitude * table[(step * i + offset) % length] for i, o in enumerate(out)]
    return out


def partials(length, cycles, count):
    """The first `count` harmonics of a loop of `length` frames holding
    `cycles` periods, one list each (None where a harmonic would alias)."""
    table = sine_table(length)
    return [None if 2 * k * cycles >= length else [table[(k * cycles * i) % length] for i in range(length)]
            for k in range(1, count + 1)]


def sine_table(length):
    """One period of a sine over `length` frames."""
    return [math.sin(2 * math.pi * i / length) for i in range(length)]


def saw(count, brightness):
    """Harmonic amplitudes of a sawtooth, rolled off above `brightness`."""
    return [math.exp(-k / brightness) / k for k in range(1, count + 1)]


def square(count, brightness):
    """Harmonic amplitudes of a square wave (odd harmonics), rolled off above `brightness`."""
    return [(math.exp(-k / brightness) / k if k % 2 else 0.0) for k in range(1, count + 1)]


def lowpass(values, cutoff, rate):
    """One-pole low-pass at `cutoff` Hz."""
    a = 1.0 - math.exp(-2 * math.pi * cutoff / rate)
    out, y = [], 0.0
    for v in values:
        y += a * (v - y)
        out.append(y)
    return out


def highpass(values, cutoff, rate):
    """One-pole high-pass at `cutoff` Hz."""
    return [v - low for v, low in zip(values, lowpass(values, cutoff, rate))]


def scattered_phases(count, seed):
    """`count` phases in periods, from a fixed seed: harmonics that do not
    crest together."""
    rng = random.Random(seed)
    return [rng.random() for _ in range(count)]


def noise(length, seed):
    """White noise in -1..1 from a fixed seed."""
    rng = random.Random(seed)
    return [rng.uniform(-1, 1) for _ in range(length)]


def saturate(values, drive):
    """Soft clipping: more body and loudness for the same peak."""
    return [math.tanh(drive * v) for v in values]


def quiet_index(loop):
    """The frame of a periodic loop where it is near zero and moves least."""
    size = len(loop)
    return min(range(size), key=lambda i: abs(loop[i]) + abs(loop[(i + 1) % size] - loop[i]))


def quiet_start(loop):
    """A whole-sample loop rotated to start where it is near zero and moves
    least: a note then opens without a step (heard as a tick in a player that
    does not ramp volumes). A saw's edge lies at phase 0, so an unrotated sum
    of saws starts on its steepest frame."""
    start = quiet_index(loop)
    return loop[start:] + loop[:start]


def faded(values, rate, seconds=0.012):
    """The last `seconds` of a one-shot faded out, so that it ends in silence
    rather than being cut."""
    n = int(seconds * rate)
    return values[:-n] + [v * (n - i) / n for i, v in enumerate(values[-n:])]



def tuning(rate):
    """(relative note, finetune) that play a sample at `rate` frames a second
    at C-4, within a quarter of a finetune step (0.4 cents)."""
    semitones = 12 * math.log2(rate / SAMPLE_RATE)
    relative = math.floor(semitones)
    finetune = int(round((semitones - relative) * FINETUNE_STEPS))
    if finetune >= FINETUNE_STEPS:
        relative, finetune = relative + 1, finetune - FINETUNE_STEPS
    return relative, finetune


def load_wav(name):
    """A committed 16-bit mono sample from samples/: (frames as floats, rate)."""
    with wave.open(os.path.join(SAMPLES, name + ".wav"), "rb") as source:
        if source.getnchannels() != 1 or source.getsampwidth() != 2:
            raise ValueError("%s: not 16-bit mono" % name)
        data = source.readframes(source.getnframes())
        return [float(v) for v in struct.unpack("<%dh" % (len(data) // 2), data)], source.getframerate()


def mixed(*layers):
    """Float signals added frame by frame, the shorter ones padded with silence."""
    out = [0.0] * max(len(layer) for layer in layers)
    for layer in layers:
        for i, v in enumerate(layer):
            out[i] += v
    return out


ROOM_COMBS = (0.0297, 0.0371, 0.0411, 0.0437)   # s: comb delays, no two sharing a period
ROOM_ALLPASSES = ((0.005, 0.7), (0.0017, 0.7))  # (s, gain): diffusion after the combs


def room(values, rate, seconds, decay, wet):
    """A small room baked into a one-shot: four parallel feedback combs and two
    all-passes (a Schroeder reverberator) whose tail falls 60 dB in `decay`
    seconds, mixed in at `wet` under the dry hit; the result lasts `seconds`."""
    length = int(seconds * rate)
    dry = list(values[:length]) + [0.0] * max(0, length - len(values))
    tail = [0.0] * length
    for delay in ROOM_COMBS:
        lag = int(delay * rate)
        gain = 10 ** (-3 * delay / decay)
        line = [0.0] * length
        for i in range(length):
            line[i] = dry[i] + (gain * line[i - lag] if i >= lag else 0.0)
        tail = [t + v for t, v in zip(tail, line)]
    for delay, gain in ROOM_ALLPASSES:
        lag = int(delay * rate)
        out = [0.0] * length
        for i in range(length):
            back = tail[i - lag] if i >= lag else 0.0
            earlier = out[i - lag] if i >= lag else 0.0
            out[i] = -gain * tail[i] + back + gain * earlier
        tail = out
    top_dry = max(abs(v) for v in dry) or 1.0
    top_tail = max(abs(v) for v in tail) or 1.0
    return [d + wet * top_dry * t / top_tail for d, t in zip(dry, tail)]
