"""Signal building blocks for the synthesised instruments: waves, filters, noise, clipping."""
import math
import random



# --- Instruments ------------------------------------------------------------

def clip16(value):
    """Round into a signed 16-bit sample."""
    return max(-32767, min(32767, int(round(value))))


def clip8(value):
    """Round into a signed 8-bit sample."""
    return max(-127, min(127, int(round(value))))


def normalised(values, peak, clip):
    """Scale float samples so that the largest magnitude is `peak`."""
    top = max(abs(v) for v in values) or 1.0
    return [clip(v * peak / top) for v in values]


def harmonics(length, cycles, amplitudes, shift=0.0):
    """A loop of `length` frames holding `cycles` periods of a harmonic series,
    started `shift` periods late (harmonics at or above half the frames a
    period are left out: no aliasing)."""
    out = [0.0] * length
    for k, amplitude in enumerate(amplitudes, start=1):
        if amplitude == 0.0 or 2 * k * cycles >= length:
            continue
        step = 2 * math.pi * k * cycles / length
        phase = 2 * math.pi * k * shift
        for i in range(length):
            out[i] += amplitude * math.sin(step * i + phase)
    return out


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


def bandpass(values, centre, q, rate):
    """A two-pole band-pass (constant peak gain) around `centre` Hz."""
    w = 2 * math.pi * centre / rate
    alpha = math.sin(w) / (2 * q)
    b0, a0, a1, a2 = alpha, 1 + alpha, -2 * math.cos(w), 1 - alpha
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for x in values:
        y = (b0 * x - b0 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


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



def rms(values):
    """Root mean square of a list of samples."""
    return math.sqrt(sum(v * v for v in values) / len(values))
