"""The drum and cymbal samples."""
import math
import random

from .dsp import bandpass, clip8, faded, highpass, lowpass, noise, normalised, rms, saturate
from .layout import rate_of


KICK_NOTE = 0            # relative note: the kick is made at 8363 Hz (its click lies under 4 kHz)
SNARE_NOTE = 12
TOM_NOTE = 0
HAT_NOTE = 24
CYMBAL_NOTE = 19



KICK_SECONDS = 0.30      # the body has died away 30 dB by the end: no cut tail, no click


def kick_wave():
    """A sine that drops from about 220 Hz to 52 Hz in its first 60 ms, with a
    touch of its octave for punch on small speakers and a short click on top
    (high-passed noise and a 2.3 kHz blip, gone within 5 ms). The body holds
    for 60 ms and then decays naturally (15 a second) to 30 dB down when the
    sample ends. Unclipped: a clean sine peaks at the sample's full scale only
    at its crests, so there is no flat-topped square (grit) and no edge."""
    rate = rate_of(KICK_NOTE)
    clicks = highpass(noise(int(0.006 * rate), 31), 1500, rate)
    out, phase = [], 0.0
    for i in range(int(KICK_SECONDS * rate)):
        t = i / rate
        phase += 2 * math.pi * (52 + 110 * math.exp(-t * 30) + 60 * math.exp(-t * 150)) / rate
        level = 1.0 if t < 0.08 else math.exp(-(t - 0.08) * 16)
        body = (math.sin(phase) + 0.22 * math.sin(2 * phase) * math.exp(-t * 20)) * level
        click = ((clicks[i] * math.exp(-t * 700) if i < len(clicks) else 0.0)
                 + 0.4 * math.sin(2 * math.pi * 2300 * t) * math.exp(-t * 500))
        out.append(body + click)
    return normalised(faded(out, rate), 127, clip8)


def snare_wave():
    """A two-mode drum body that falls slightly in pitch (its 185 Hz mode
    rings for 60 ms, the weight under the noise), a crack, and noise with its
    weight between 1.5 and 6 kHz: a full snare that cuts through."""
    rate = rate_of(SNARE_NOTE)
    length = int(0.17 * rate)
    hiss = noise(length, 121)
    bright = [0.6 * a + b for a, b in zip(bandpass(hiss, 3500, 0.7, rate), highpass(hiss, 5000, rate))]
    out, p1, p2 = [], 0.0, 0.0
    for i in range(length):
        t = i / rate
        drop = 1.0 + 0.2 * math.exp(-t * 50)
        p1 += 2 * math.pi * 185 * drop / rate
        p2 += 2 * math.pi * 330 * drop / rate
        body = math.sin(p1) * math.exp(-t * 16) + 0.5 * math.sin(p2) * math.exp(-t * 28)
        crack = hiss[i] * math.exp(-t * 250)
        out.append(0.75 * body + 2.0 * bright[i] * math.exp(-t * 16) + 0.8 * crack)
    return normalised(faded(saturate(out, 4.0), rate, 0.03), 127, clip8)


def clap_wave():
    """A hand clap with a gated room: four bursts of noise centred on 1.8 kHz
    with a crack above 4 kHz, layered over a snare-like hit (a 200 Hz body
    and a wash of noise around 3 kHz, both gone within 50 ms) so that it has
    weight as well as snap, then a dense tail held level for 120 ms and
    shut. No ring: a colour of its own for the last chorus."""
    rate = rate_of(SNARE_NOTE)
    length = int(0.19 * rate)
    raw = noise(length, 77)
    burst = [a + 0.7 * b for a, b in zip(bandpass(raw, 1800, 0.7, rate), highpass(raw, 4000, rate))]
    layer = bandpass(noise(length, 78), 3000, 0.6, rate)
    room = bandpass(highpass(raw[::-1], 1000, rate), 2600, 0.5, rate)
    out, phase = [], 0.0
    for i in range(length):
        t = i / rate
        phase += 2 * math.pi * 200 * (1.0 + 0.25 * math.exp(-t * 60)) / rate
        hits = sum(math.exp(-(t - start) * 220) for start in (0.0, 0.009, 0.019, 0.031) if t >= start)
        gate = 0.0 if t < 0.031 else min(1.0, (t - 0.031) * 200) * (1.0 - 0.35 * (t - 0.031) / 0.12)
        hit = 0.6 * math.sin(phase) * math.exp(-t * 22) + 1.5 * layer[i] * math.exp(-t * 30)
        out.append(2.2 * burst[i] * hits + 1.4 * room[i] * gate + hit)
    return normalised(faded(saturate(out, 3.0), rate, 0.025), 127, clip8)


def tom_wave():
    """A synth tom: a sine falling by a fifth onto 98 Hz (at C-4) with a little noise."""
    rate = rate_of(TOM_NOTE)
    hiss = lowpass(noise(int(0.2 * rate), 5), 2500, rate)
    out, phase = [], 0.0
    for i, h in enumerate(hiss):
        t = i / rate
        phase += 2 * math.pi * 98 * (1 + 0.5 * math.exp(-t * 30)) / rate
        out.append(math.sin(phase) * math.exp(-t * 10) + 0.5 * h * math.exp(-t * 40))
    return normalised(faded(saturate(out, 1.8), rate, 0.03), 127, clip8)


def metal(length, rate, seed):
    """Hi-hat metal: six square waves at inharmonic ratios plus noise, high-passed."""
    partials = (317.0, 465.0, 569.0, 808.0, 835.0, 1223.0)
    rng = random.Random(seed)
    phases = [rng.random() for _ in partials]
    hiss = noise(length, seed)
    raw = []
    for i in range(length):
        t = i / rate
        raw.append(sum(1.0 if (f * t + p) % 1.0 < 0.5 else -1.0 for f, p in zip(partials, phases)) / 6
                   + 0.8 * hiss[i])
    return highpass(highpass(raw, 6500, rate), 6500, rate)


HAT_DRIVE = 4.0          # hard enough that the hat's peak stands only a few dB over its body


def hat_wave():
    """A closed hi-hat: 65 ms of metal, its weight above 7 kHz, driven into soft
    clipping so that it is dense and sits up in the mix rather than ticking."""
    rate = rate_of(HAT_NOTE)
    sound = highpass(metal(int(0.065 * rate), rate, 7), 7000, rate)
    shaped = [v * math.exp(-i / rate * 55) for i, v in enumerate(sound)]
    top = max(abs(v) for v in shaped)
    return normalised(faded(saturate([v / top for v in shaped], HAT_DRIVE), rate, 0.01), 127, clip8)



def noise_loop(attack, loop, rate, seed, tone_cutoff):
    """A cymbal's sample: `attack` frames of metal that blend into `loop`
    frames of high-passed noise, the loop's start continuing the attack. The
    metal starts 3.5 dB over the hiss and falls to its level, so that the
    cymbal speaks at once rather than blooming after the attack."""
    sound = metal(attack, rate, seed)
    air = highpass(noise(loop + 64, seed + 1), tone_cutoff, rate)[64:]
    match = rms(air) / rms(sound)
    sound = [v * match * (1.0 + 0.5 * math.exp(-i / (0.015 * rate))) for i, v in enumerate(sound)]
    blend = 256
    head = [v * (1.0 if i < attack - blend else (attack - i) / blend) for i, v in enumerate(sound)]
    for i in range(blend):
        head[attack - blend + i] += air[loop - blend + i] * i / blend
    return normalised(head + air, 110, clip8)


# frames: the loop is played forwards and backwards in turn (a ping-pong loop),
# so the hiss repeats only every 0.49 s, where a forward loop of the same
# bytes would be heard as a flutter at its 4 Hz repeat rate. A slow auto-
# vibrato of a few cents, inaudible as pitch, drifts each repeat by tens of
# frames against the last, so that even the 0.49 s repeat no longer lines up
# (the correlation at that lag falls from 0.8 to under 0.2 in both players).
CRASH_ATTACK, CRASH_LOOP = 1024, 6144
CRASH_VIBRATO = (0, 0, 4, 3)   # sine, no sweep, depth, rate (a cycle every 85 ticks, 1.8 s)


def crash_wave():
    """A crash: a burst of metal, then a ping-pong loop of wide hiss that its
    envelope lets ring. Played a fourth up and closed by hand it is also the open hi-hat."""
    return noise_loop(CRASH_ATTACK, CRASH_LOOP, rate_of(CYMBAL_NOTE), 11, 2500)
