"""The drum and cymbal samples: hits rendered from the FluidR3 General MIDI
SoundFont (samples/, see its README), and a kick whose synthesised body sits
under the click of a rendered one. Each is played at C-4 at the rate it was
rendered at."""
import math

from .dsp import clip16, faded, highpass, load_wav, lowpass, mixed, noise, normalised, room, saturate
from .layout import ROW_SECONDS

FULL_SCALE = 30000       # a 16-bit sample's peak, 1 dB under full scale
KICK_SCALE = 32000       # the kick's layers peak higher: their crests fall where everything else is ducked

KICK_SECONDS = 0.26      # the body has died away 35 dB by the end: no cut tail
KICK_LOW = 55.0          # Hz the body settles on: its weight up to 120 Hz, no boom under it
KICK_CLICK_CUTOFF = 700  # Hz: the rendered kick above this is its beater's click
KICK_CLICK = 0.9         # the click's level against the body's peak
KICK_SNAP = 0.8          # a 3 ms burst of noise above 4 kHz on the click: the beater's snap
KICK_SNAP_SECONDS = 0.003
KICK_SNAP_SEED = 31


KICK_HOLD, KICK_DECAY = 0.06, 20.0   # s the body holds its level, then dies away at this rate (1/s):
                                     # short, so that its tail does not pile onto the backbeat's next notes
KICK_DRIVE = 2.5         # soft clipping: the body rounder-shouldered, louder for its peak


def kick_body(rate):
    """The kick's body: a sine falling onto KICK_LOW, held, then dying away,
    its crests soft clipped (odd harmonics: the thump speaks on small
    speakers too)."""
    body, phase = [], 0.0
    for i in range(int(KICK_SECONDS * rate)):
        t = i / rate
        phase += 2 * math.pi * (KICK_LOW + 140 * math.exp(-t * 45)) / rate
        level = 1.0 if t < KICK_HOLD else math.exp(-(t - KICK_HOLD) * KICK_DECAY)
        body.append((math.sin(phase) + 0.15 * math.sin(2 * phase) * math.exp(-t * 25)) * level)
    return [math.tanh(KICK_DRIVE * v) / math.tanh(KICK_DRIVE) for v in body]


KICK_PUNCH = (260.0, 95.0, 0.05)   # Hz from, Hz to, s decay: the top layer's own body, an octave over the kick's
KICK_PUNCH_LEVEL = 0.6       # the punch against the kick's body under it
KICK_BEATER = (2000, 5000)   # Hz: the band of the beater's click, on both layers, in phase
KICK_BEATER_HOLD = 0.005     # s its burst holds its level...
KICK_BEATER_SECONDS = 0.003  # ...then dies away this fast...
KICK_BEATER_LEVEL = 1.4      # ...at this level against the layer's punch (the first layer's body)...
KICK_BEATER_LEAD = 0.006     # ...and leads the bodies by this many seconds: the click is heard first,
                             # and its crest does not fall on theirs
KICK_RENDERED_LEVEL = 0.5    # the rendered kick under the punch
KICK_ONSET = 0.0006          # s over which a kick, a snare or a clap rises from silence: opening on a step, it ticks
KICK_BEATER_SEED = 37


def beater(rate):
    """The beater's click: a burst of noise in the KICK_BEATER band that
    holds for KICK_BEATER_HOLD and dies away, peaking at KICK_BEATER_LEVEL."""
    low, high = KICK_BEATER
    burst = highpass(highpass(lowpass(lowpass(noise(int(0.03 * rate), KICK_BEATER_SEED), high, rate), high, rate),
                              low, rate), low, rate)
    top = max(abs(v) for v in burst)
    hold = KICK_BEATER_HOLD * rate
    return [KICK_BEATER_LEVEL * v / top * math.exp(-max(0.0, i - hold) / (KICK_BEATER_SECONDS * rate))
            for i, v in enumerate(burst)]


def kick_layer_wave():
    """The kick's second layer, struck with the kick on a channel of its own:
    the body again (the two sum to more weight than one channel can play),
    and over it a punch an octave higher (a sine falling from 260 Hz onto
    95 Hz, gone in a tenth of a second), the Power kit's kick as rendered
    under it (a real drum's skin and beater) and a burst of noise in 2-5 kHz
    over its first milliseconds, the click that tells the kick through a
    full mix."""
    rendered_kick, rate = load_wav("kick-power")
    top = max(abs(v) for v in rendered_kick)
    start, rest, decay = KICK_PUNCH
    punch = drum_body(((start, rest, decay, 1.0),), 0.3, rate)
    late = [0.0] * int(KICK_BEATER_LEAD * rate)
    layer = mixed(late + kick_body(rate), late + [KICK_PUNCH_LEVEL * v for v in punch],
                  [KICK_RENDERED_LEVEL * v / top for v in rendered_kick], beater(rate))
    return normalised(opened(faded(layer, rate, 0.02), rate), KICK_SCALE, clip16), rate


def kick_wave():
    """A sine body falling from about 195 Hz onto 55 Hz in its first 40 ms,
    held for 60 ms, then dying away, with a touch of its octave for small
    speakers; over it the click of a rendered kick (its beater above 700 Hz,
    twice high-passed) and a snap of noise above 4 kHz. Unclipped: the body
    peaks only at its crests."""
    rendered, rate = load_wav("kick-power")
    click = highpass(highpass(rendered, KICK_CLICK_CUTOFF, rate), KICK_CLICK_CUTOFF, rate)
    top = max(abs(v) for v in click)
    body = [0.0] * int(KICK_BEATER_LEAD * rate) + kick_body(rate)   # in phase with the second layer's body
    snap = highpass(highpass(noise(int(10 * KICK_SNAP_SECONDS * rate), KICK_SNAP_SEED), 4000, rate), 4000, rate)
    snap_top = max(abs(v) for v in snap)
    kick = mixed(body, [KICK_CLICK * v / top for v in click[:len(body)]], beater(rate),
                 [KICK_SNAP * v / snap_top * math.exp(-i / (KICK_SNAP_SECONDS * rate)) for i, v in enumerate(snap)])
    return normalised(opened(faded(kick, rate, 0.02), rate), KICK_SCALE, clip16), rate


def opened(values, rate):
    """A hit that rises from 0 over KICK_ONSET instead of starting on a step
    (a click on every stroke)."""
    frames = max(1, int(KICK_ONSET * rate))
    return [v * min(1.0, i / frames) for i, v in enumerate(values)]


def rendered(name, seconds=None, fade=0.01, gain=1.0):
    """A committed hit as 16-bit frames, cut to `seconds` and faded over its
    last `fade` seconds so that it ends in silence rather than being cut."""
    frames, rate = load_wav(name)
    if seconds is not None:
        frames = frames[:int(seconds * rate)]
    return [clip16(v * gain) for v in faded(frames, rate, fade)], rate


SNARE_BODY = ((240.0, 185.0, 0.06, 0.55), (340.0, 330.0, 0.035, 0.25))  # (Hz from, Hz to, s decay, level)
SNARE_CRACK = (2000, 0.05, 0.45)       # noise above this many Hz, dying in this many s, at this level
SNARE_SEED = 41
ROOM_SECONDS, ROOM_DECAY, ROOM_WET = 0.55, 0.6, 0.3
BACKBEAT_DRIVE = 3.0     # soft clipping: the hit's body as loud as its crack for the same peak
PRESENCE = (1000, 4000)  # Hz: the band where the lead sings, raised in the backbeat so that it cuts through
PRESENCE_GAIN = 1.5
CLAP_PRESENCE_GAIN = 2.5


def drum_body(modes, seconds, rate):
    """Tuned modes of a drum head: sines gliding from their strike pitch to
    their resting one within 15 ms, each dying away at its own rate."""
    out = [0.0] * int(seconds * rate)
    for start, rest, decay, level in modes:
        phase = 0.0
        for i in range(len(out)):
            t = i / rate
            phase += 2 * math.pi * (rest + (start - rest) * math.exp(-t / 0.015)) / rate
            out[i] += level * math.sin(phase) * math.exp(-t / decay)
    return out


def crack(cutoff, decay, level, seconds, rate, seed):
    """A burst of high-passed noise: the wires' or the hands' crack."""
    burst = highpass(highpass(noise(int(seconds * rate), seed), cutoff, rate), cutoff, rate)
    top = max(abs(v) for v in burst)
    return [level * v / top * math.exp(-i / (decay * rate)) for i, v in enumerate(burst)]


def backbeat(hit, rate, seed, presence_gain=PRESENCE_GAIN):
    """A rendered hit made to carry the backbeat: a drum head's body near
    200 Hz and a crack of noise above 2 kHz under it, its 1-4 kHz raised
    (by `presence_gain`), in a small room."""
    top = max(abs(v) for v in hit)
    body = drum_body(SNARE_BODY, 0.3, rate)
    layered = mixed([v / top for v in hit], body, crack(*SNARE_CRACK, 0.3, rate, seed))
    low, high = PRESENCE
    presence = highpass(lowpass(layered, high, rate), low, rate)
    layered = mixed(layered, [presence_gain * v for v in presence])
    dense = saturate(normalised(layered, 1.0, float), BACKBEAT_DRIVE)
    return normalised(opened(faded(room(dense, rate, ROOM_SECONDS, ROOM_DECAY, ROOM_WET), rate, 0.1), rate),
                      FULL_SCALE, clip16)


def snare_wave():
    """The Power kit's snare: a fat body and a crisp top, in a room."""
    hit, rate = load_wav("snare-power")
    return backbeat(hit[:int(0.36 * rate)], rate, SNARE_SEED), rate


def clap_wave():
    """A clap layered over the Power kit's snare at half its level, so that it
    has weight as well as snap, in the same room, and more presence than the
    snare: the last chorus's backbeat, which must crack through the bright
    lead, the bell and the ride."""
    clap, rate = load_wav("clap")
    snare, _ = load_wav("snare-power")
    layered = mixed(clap, [0.5 * v for v in snare[:int(0.25 * rate)]])
    return backbeat(layered, rate, SNARE_SEED + 1, CLAP_PRESENCE_GAIN), rate


def hat_wave():
    """Short enough (1.9 rows) to have played out when the open hat follows it."""
    return rendered("hat-closed", 0.115, 0.03)


def open_hat_wave():
    return rendered("hat-open", 0.45, 0.15)


def shaker_wave():
    return rendered("shaker", None, 0.01)


def tambourine_wave():
    return rendered("tambourine", 0.3, 0.08)


def crash_wave():
    """The crash rings for 1.9 s; its last 0.4 s are faded."""
    return rendered("crash", 1.9, 0.4)


def ride_wave():
    return rendered("ride", 1.0, 0.3)


def tom_wave():
    """The Electronic kit's low tom, pitched by its note for the fills; played
    out within two rows at C-5, where a fill's last tom meets the downbeat."""
    return rendered("tom", 0.24, 0.06)


REVERSE_ROWS = 24        # rows the reversed crash rises over, ending on the beat it leads into
REVERSE_FADE = 0.2       # s: the crash's far tail, where the reversed one starts, faded in


def reverse_crash_wave():
    """The crash played backwards for REVERSE_ROWS rows: it swells from
    nothing to the crash's own strike, which falls on the row after its last."""
    frames, rate = load_wav("crash")
    length = int(round(REVERSE_ROWS * ROW_SECONDS * rate))
    rising = frames[:length][::-1]
    ramp = int(REVERSE_FADE * rate)
    return [clip16(v * min(1.0, i / ramp)) for i, v in enumerate(rising)], rate


# The backbeat's room in stereo: a diffuse tail on each side, of noise from
# a seed of its own, so that left and right do not match and the room opens
# around the centred hit instead of sitting in it.
ROOM_TAIL_RATE = 22050   # Hz: the tail is damped above 5 kHz
ROOM_TAIL_BAND = (250, 5000)
ROOM_TAIL_PREDELAY = 0.018   # s of silence: the first reflection comes after the hit's crack
ROOM_TAIL_RISE = 0.012       # s it swells over
ROOM_TAIL_DECAY = 0.5        # s to fall 60 dB
ROOM_TAIL_SEEDS = (61, 67)   # left, right


def room_tail_wave(side):
    """One side's tail: band-limited noise that rises after a short pre-delay
    and dies away 60 dB in ROOM_TAIL_DECAY; silent at both ends."""
    rate = ROOM_TAIL_RATE
    low, high = ROOM_TAIL_BAND
    length = int((ROOM_TAIL_PREDELAY + ROOM_TAIL_DECAY) * rate)
    band = highpass(lowpass(lowpass(noise(length, ROOM_TAIL_SEEDS[side]), high, rate), high, rate), low, rate)
    shaped = []
    for i, v in enumerate(band):
        t = i / rate - ROOM_TAIL_PREDELAY
        shaped.append(0.0 if t < 0 else v * min(1.0, t / ROOM_TAIL_RISE) * 10 ** (-3 * t / ROOM_TAIL_DECAY))
    return normalised(faded(shaped, rate, 0.05), FULL_SCALE, clip16), rate
