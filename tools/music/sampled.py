"""Pitched instruments made from committed renders (samples/, see its README):
the voice and the airy lead. A rendered note has no loop of its own; the generator finds one in
its sustain, where the note repeats itself most closely, and crossfades its
end into its start, so that the note holds for as long as it is given."""
from .dsp import clip16, load_wav, normalised, saturate

FULL_SCALE = 30000       # a 16-bit sample's peak, 1 dB under full scale
VOICE_NOTE = 12          # the voice was rendered on C5: an octave over the C-4 the tuning counts from
VOICE_END = 0.7          # s of the render kept: the attack and a loop that ends here
VOICE_LOOP = (0.3, 0.42) # s: the loop's length lies in this span...
VOICE_MATCH = 2048       # ...and is the one whose last frames best match those before its start
CROSSFADE = 1024         # frames over which the loop's end turns into the frames before its start
EVEN_SECONDS = 0.05      # the span over which the loop's level is followed and evened out


def best_loop(frames, end, shortest, longest, period):
    """The loop length in [shortest, longest] frames, near a whole number of
    `period`s, whose last VOICE_MATCH frames before `end` best match the
    VOICE_MATCH frames before the loop's start (normalised correlation)."""
    tail = frames[end - VOICE_MATCH:end]

    def match(length):
        head = frames[end - length - VOICE_MATCH:end - length]
        dot = sum(a * b for a, b in zip(head, tail))
        size = (sum(a * a for a in head) * sum(b * b for b in tail)) ** 0.5 or 1.0
        return dot / size

    candidates = set()
    count = int(shortest / period)
    while count * period <= longest:
        centre = int(round(count * period))
        candidates.update(range(centre - 2, centre + 3))
        count += 1
    return max(sorted(c for c in candidates if shortest <= c <= longest), key=match)


def looped(frames, end, length):
    """The frames up to `end` with their last CROSSFADE frames blended into the
    frames a loop earlier: played on from the loop's start, there is no seam."""
    out = list(frames[:end])
    for k in range(CROSSFADE):
        i = end - CROSSFADE + k
        w = (k + 1) / CROSSFADE
        out[i] = (1 - w) * frames[i] + w * frames[i - length]
    return out


def sustained(name, end_seconds, drive=None):
    """A note rendered on C5: its attack, then a loop of its sustain ending at
    `end_seconds`, soft clipped by `drive` when given. Returns the wave, the loop's start and length in frames,
    and the rate at which it sounds middle C at C-4."""
    frames, rate = load_wav(name)
    end = int(end_seconds * rate)
    period = rate / (261.6256 * 2 ** (VOICE_NOTE / 12))
    length = best_loop(frames, end, int(VOICE_LOOP[0] * rate), int(VOICE_LOOP[1] * rate), period)
    wave = evened(looped(frames, end, length), end - length, int(EVEN_SECONDS * rate))
    if drive:
        wave = saturate(normalised(wave, 1.0, float), drive)
    wave = normalised(wave, FULL_SCALE, clip16)
    return wave, end - length, length, rate / 2 ** (VOICE_NOTE / 12)


VOICE_DRIVE = 2.5        # soft clipping: the voice's breathy sustain as loud as a lead for its peak


def voice_wave():
    """The voice ("oohs")."""
    return sustained("voice-c5", VOICE_END, VOICE_DRIVE)


AIRY_END = 0.5           # s: the chiff lead's sustain holds steady to here, then starts to fall


def airy_wave():
    """The airy lead: a flute-like synth lead with a breathy chiff on its
    attack and noise in its tone, bright to 12 kHz."""
    return sustained("chiff-c5", AIRY_END)


def evened(frames, start, window):
    """The loop from `start` to the end with its slow swell taken out (each
    frame divided by the loop's level over `window` frames around it,
    wrapping round), so that a held note does not throb at the loop's rate;
    the attack before it scaled as the loop's first frame is, so the two
    meet without a step."""
    loop = frames[start:]
    size, half = len(loop), window // 2
    sums = [0.0]
    for v in loop + loop + loop:
        sums.append(sums[-1] + v * v)
    level = [((sums[size + i + half] - sums[size + i - half]) / (2 * half)) ** 0.5 for i in range(size)]
    mean = (sum(v * v for v in loop) / size) ** 0.5
    gains = [mean / (l or mean) for l in level]
    return [v * gains[0] for v in frames[:start]] + [v * g for v, g in zip(loop, gains)]
