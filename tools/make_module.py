#!/usr/bin/env python3
"""Compose the demo's tune and write it as assets/module.xm.

"Talix": a driving synth-pop tune in D minor at 121 BPM that lifts a whole
tone to E minor for its last chorus and ends on one E minor hit left to ring
under the fade. Speed 3: eight rows are one beat, a sixteenth note is two
rows, and a pattern of 64 rows is two bars of 4/4; every order has a pattern
of its own. The demo takes its cues from the playing position, so the timing
layout is fixed: no speed, tempo, break, jump, loop or delay effect anywhere
except F00 on the very last row. The global volume stays at 64 until the final
hit and is slid to 0 by order 26 row 56 (the picture fades with it).

Eight channels, each with a main job and, where it is free, a second one
that never cuts the first short: kick and toms; bass; chords (a held pad, or
stabs); lead (in the intro and the bridge's drop, the pad's twin
on the right); snare and clap; hats and open hats; a second voice (counter-
lines, the bell, the lead's echo, the last chorus's arpeggio, the pad's twin
in the breakdowns); the crash, its swells and, once a crash has rung out,
the lead's echo. Chords are voiced and voice-led: one pad instrument per
inversion, and a stab for each inversion the stabs play; the pads sit in the voicing octave (G3-F#4 and the
octave above), under the lead.

Every pitched instrument is tuned so that a written note sounds at its own
pitch (C-4 is middle C), and every pitched note ends, by a new note or a
key-off, at the latest where the chord it was written for ends. Drum and
noise samples are made at the rate they are played at (8363 Hz shifted by
the whole semitones of their relative note), so no player has to resample
noise far above its output rate and both players sound alike.

Usage: make_module.py [OUT.xm]   (defaults to assets/module.xm beside this folder)
"""
import math
import os
import random
import sys
from fractions import Fraction

from xm import KEY_OFF, note, write_module

ROWS = 64
BAR = 32                 # rows
HALF_BAR = 16
BEAT = 8
STEP = 2                 # rows in a sixteenth note
SPEED, TEMPO = 3, 121
ORDERS = [0, 1, 4, 5, 6, 7, 8, 9, 2, 3] + list(range(10, 27))
RESTART = 18
CHANNELS = 8
KICKS, BASS, CHORDS, LEAD, SNARES, HATS, EXTRA, CYMBALS = range(CHANNELS)
# Chords are voiced: each shape is one inversion of a triad (or a bare fifth),
# given as semitones above its lowest note, with that lowest note doubled an
# octave up. A chord is played on its lowest note with the shape's instrument.
SHAPES = [("m", 0, (0, 3, 7, 12)), ("m", 1, (0, 4, 9, 12)), ("m", 2, (0, 5, 8, 12)),
          ("", 0, (0, 4, 7, 12)), ("", 1, (0, 3, 8, 12)), ("", 2, (0, 5, 9, 12)),
          ("5", 0, (0, 7, 12))]
LEAD_SYNTH, BELL, FLUTE, BASS_SYNTH = range(1, 5)
PAD_FIRST = 5                               # one pad instrument per shape...
STAB_FIRST = PAD_FIRST + len(SHAPES)        # ...and a stab for each shape the stabs reach:
STAB_SHAPES = (0, 3, 4, 5, 6)               # the tune never stabs a minor chord's inversions
KICK, SNARE, CLAP, TOM, HAT, CRASH, BRIGHT_LEAD = range(STAB_FIRST + len(STAB_SHAPES), STAB_FIRST + len(STAB_SHAPES) + 7)
DRUM_INSTRUMENTS = {KICK, SNARE, CLAP, TOM, HAT, CRASH}
SAMPLE_RATE = 8363       # Hz: XM plays a sample unshifted at C-4 at this rate
CYCLE = 32               # frames in one period of a pitched waveform at C-4 (261 Hz)

TONE_PORTA, SET_PANNING = 0x3, 0x8
GLOBAL_SLIDE, SET_SPEED = 0x11, 0xF
PORTA_SPEED = 0x20       # 3xx: two semitones a tick, a quick scoop into the note
# 8xx positions for pads, echoes and thrown stabs (kick, bass, lead and snare stay centred).
WIDE_LEFT, WIDE_RIGHT = 0x10, 0xF0


def vol(level):
    """Volume-column 'set volume', 0..64."""
    return 0x10 + max(0, min(64, int(round(level))))


def vol_slide(step):
    """Volume-column slide per tick: up for a positive step, down for a negative one."""
    return (0x70 + step) if step > 0 else (0x60 - step)


def rate_of(relative_note):
    """Frames a second of a sample played at C-4 with this relative note."""
    return SAMPLE_RATE * 2 ** (relative_note / 12)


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


KICK_NOTE = 0            # relative note: the kick is made at 8363 Hz (its click lies under 4 kHz)
SNARE_NOTE = 12
TOM_NOTE = 0
HAT_NOTE = 24
CYMBAL_NOTE = 19


def faded(values, rate, seconds=0.012):
    """The last `seconds` of a one-shot faded out, so that it ends in silence
    rather than being cut."""
    n = int(seconds * rate)
    return values[:-n] + [v * (n - i) / n for i, v in enumerate(values[-n:])]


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


def rms(values):
    """Root mean square of a list of samples."""
    return math.sqrt(sum(v * v for v in values) / len(values))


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


CHORD_PAN = 0x40         # pads and stabs sit left of centre, across from the hats and the flute
HAT_PAN = 0xA8
RIDE_PAN = 0xA0          # the last chorus's crash and ride, across from its counter-riff


def instruments():
    """The instruments, in instrument-number order. Each sample's own volume is
    the level its notes most often take, so that those notes need no volume
    byte (the module has to fit in 64 KiB)."""
    def pad(shape, inversion, intervals):
        return dict(name="pad %s%d" % (shape or "M", inversion), sample=pad_wave(intervals), loop=True,
                    volume=28, relative_note=PAD_NOTE, panning=CHORD_PAN,
                    envelope=[(0, 44), (3, 58), (16, 64)], sustain=2, fadeout=900)

    def stab(shape, inversion, intervals):
        return dict(name="stab %s%d" % (shape or "M", inversion), sample=stab_wave(intervals), loop=True,
                    volume=34, finetune=stab_finetune(intervals), panning=CHORD_PAN, envelope=[(0, 64), (3, 48), (12, 30), (30, 24)], sustain=3,
                    fadeout=12000)   # let go within two rows: a stab retriggered later starts from silence

    return [
        dict(name="Talix by Brumvel", sample=lead_wave(), loop=True, volume=54,
             envelope=[(0, 48), (1, 64), (8, 60), (24, 58)], sustain=3, fadeout=3000,
             vibrato=(0, 40, 3, 12)),
        dict(name="bell", sample=bell_wave(), bits=16, loop=(BELL_ATTACK * CYCLE, CYCLE), volume=44,
             panning=0xE0, envelope=[(0, 64), (8, 40), (40, 22), (120, 8), (200, 0)], fadeout=2000),
        dict(name="flute", sample=flute_wave(), loop=(FLUTE_ATTACK * CYCLE, CYCLE), volume=22, panning=0xE0,
             envelope=[(0, 44), (3, 64), (20, 54)], sustain=2, fadeout=2500,
             vibrato=(0, 30, 4, 10)),
        dict(name="bass", sample=bass_wave(), loop=(BASS_ATTACK * BASS_PERIOD, BASS_PERIOD), volume=56,
             relative_note=12,
             envelope=[(0, 64), (4, 56), (14, 50)], sustain=2, fadeout=9000),
    ] + [pad(*shape) for shape in SHAPES] + [stab(*SHAPES[index]) for index in STAB_SHAPES] + [
        dict(name="kick", sample=kick_wave(), volume=64, relative_note=KICK_NOTE),
        dict(name="snare", sample=snare_wave(), volume=50, relative_note=SNARE_NOTE, panning=0x68),
        dict(name="clap", sample=clap_wave(), volume=50, relative_note=SNARE_NOTE, panning=0x70),
        dict(name="tom", sample=tom_wave(), volume=48, relative_note=TOM_NOTE),
        dict(name="hat", sample=hat_wave(), volume=46, relative_note=HAT_NOTE, panning=HAT_PAN),
        dict(name="crash", sample=crash_wave(), loop=(CRASH_ATTACK, CRASH_LOOP), pingpong=True, vibrato=CRASH_VIBRATO, volume=40, relative_note=CYMBAL_NOTE,
             panning=0x48, envelope=[(0, 64), (4, 46), (30, 26), (90, 10), (170, 0)], sustain=0, fadeout=300),
        dict(name="bright lead", sample=bright_lead_wave(), loop=True, volume=48,
             envelope=[(0, 48), (1, 64), (8, 60), (24, 58)], sustain=3, fadeout=3000,
             vibrato=(0, 30, 5, 14)),
    ]


DEFAULT_VOLUME = {}      # instrument number: its sample's volume, filled from instruments()


# --- Harmony ----------------------------------------------------------------

PITCH_CLASSES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "sus4": (0, 5, 7)}

# One string per order: two bars split by "|"; a bar of two chords changes at its half.
PLAN = [
    "Dm | Bb",          # 0  intro: pads out of silence, the hook's rhythm on a bell
    "Gm | Asus4 A",     # 1  intro: kick, bass and hats come in; a snare build and a swell
    "Dm | Bb",          # 2  the drop: the hook's first phrase on the full beat
    "Dm | C", "Bb | A", "Dm | C", "Bb | C",             # 3-6   verse
    "Gm | Bb", "F | Asus4 A",                           # 7-8   breakdown and build
    "Dm | Bb", "F | C", "Dm | Bb", "Gm | Asus4 A",      # 9-12  chorus
    "Dm | C", "Bb | A",                                 # 13-14 solo
    "Bb | F", "C | Dm", "Bb | F", "Gm | C",             # 15-18 bridge
    "Dm | Dm", "Bb | B",                                # 19-20 break and riser
    "Em | C", "G | D", "Em | C", "Am | Bsus4 B",        # 21-24 last chorus, in E minor
    "Em | Em", "Em | Em",                               # 25-26 the final hit rings out
]


def parse_chord(name):
    """'Bb', 'F#m', 'Asus4' to (root pitch class, intervals above the root)."""
    root, rest = PITCH_CLASSES[name[0]], name[1:]
    if rest[:1] in ("#", "b"):
        root += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return root % 12, CHORD_SHAPES[rest]


def chord_name(order, row):
    """The chord written for a row of an order."""
    bar = PLAN[order].split("|")[row // BAR].split()
    return bar[0] if len(bar) == 1 else bar[(row % BAR) // HALF_BAR]


def chord_tones(order, row):
    """Pitch classes of the chord at a row."""
    root, shape = parse_chord(chord_name(order, row))
    return {(root + interval) % 12 for interval in shape}


def lowest(tone, floor):
    """The lowest note of pitch class `tone` at or above the note `floor`."""
    return floor + (tone - floor + 1) % 12


def root_note(order, row, floor):
    """The chord's root as a note number at or above `floor`."""
    return lowest(parse_chord(chord_name(order, row))[0], floor)


# Voice leading: every chord is played in the inversion whose lowest note lies
# in the octave from VOICING_FLOOR and whose three notes move least from the
# chord before (a common tone holds, the others step), with a slight pull
# towards VOICING_CENTRE so that the voicing does not wander off.
VOICING_FLOOR, VOICING_CENTRE = note("G-3"), note("E-4")
CENTRE_PULL = 0.3        # semitones of movement one semitone off the centre is worth


def voicings(name):
    """(lowest note, shape index) for each voicing of a chord in the voicing octave;
    a suspended chord is voiced as its bare fifth, leaving the fourth and third to the melody."""
    root, triad = parse_chord(name)
    quality = {(0, 3, 7): "m", (0, 4, 7): ""}.get(triad, "5")
    out = []
    for index, (shape, inversion, _) in enumerate(SHAPES):
        if shape == quality:
            out.append((lowest((root + (triad[inversion] if quality != "5" else 0)) % 12, VOICING_FLOOR), index))
    return out


def voice_leading():
    """The voicing of every row of the song, in playing order: [order][row] -> (lowest note, shape index)."""
    plan, previous, held = [], None, None
    for order in range(len(PLAN)):
        rows = []
        for row in range(ROWS):
            name = chord_name(order, row)
            if name != held:
                def cost(candidate):
                    notes = [candidate[0] + i for i in SHAPES[candidate[1]][2][:3]]
                    moved = 0 if previous is None else sum(abs(a - b) for a, b in zip(notes, previous))
                    return moved + CENTRE_PULL * abs(sum(notes) / 3 - VOICING_CENTRE)
                choice = min(voicings(name), key=cost)
                previous = [choice[0] + i for i in SHAPES[choice[1]][2][:3]]
                held = name
            rows.append(choice)
        plan.append(rows)
    return plan


VOICED = voice_leading()


def chord_voicing(order, row, kind, octave=0):
    """(note, instrument) for the chord at a row: its voicing's lowest note,
    `octave` octaves from the voicing octave, on the pad or stab of its shape."""
    low, index = VOICED[order][row]
    if kind == "pad":
        return low + 12 * octave, PAD_FIRST + index
    if index not in STAB_SHAPES:
        raise ValueError("order %d row %d: no stab for shape %r" % (order, row, SHAPES[index][:2]))
    return low + 12 * octave, STAB_FIRST + STAB_SHAPES.index(index)


# --- Patterns ---------------------------------------------------------------

class Pattern:
    """64 rows of cells; each cell [note, instrument, volume, effect, parameter]."""

    def __init__(self, order):
        self.order = order
        self.cells = [[[0] * 5 for _ in range(CHANNELS)] for _ in range(ROWS)]

    def put(self, row, channel, pitch=0, instrument=0, volume=0, effect=None, parameter=0):
        """Fill fields of one cell; filling one already set differently is a bug."""
        cell = self.cells[row][channel]
        fields = [pitch, instrument, volume] + ([effect, parameter] if effect is not None else [0, 0])
        for index, value in enumerate(fields):
            if value or (index == 3 and effect is not None):
                if cell[index] and cell[index] != value:
                    raise ValueError("order %d row %d channel %d: field %d set twice"
                                     % (self.order, row, channel + 1, index))
                cell[index] = value

    def play(self, row, channel, pitch, instrument, level=None, pan=None):
        """A note at `level` (0..64; the instrument's own volume when None or
        equal, which costs no byte), panned by 8xx when `pan` is given."""
        level = None if level is None else max(1, min(64, int(round(level))))
        volume = 0 if level is None or level == DEFAULT_VOLUME.get(instrument) else vol(level)
        if pan is None:
            self.put(row, channel, pitch, instrument, volume)
        else:
            self.put(row, channel, pitch, instrument, volume, SET_PANNING, pan)

    def off(self, row, channel):
        """A key-off, unless a note already starts there."""
        if row < ROWS and self.free(row, channel):
            self.put(row, channel, KEY_OFF)

    def free(self, row, channel):
        """True when the cell holds no note."""
        return self.cells[row][channel][0] == 0

    def rows(self):
        """The cells as tuples for the writer."""
        return [[tuple(cell) for cell in row] for row in self.cells]


def parse_phrase(text):
    """'D6:3 C6:3 A5:4~ -:2' to (note or None, sixteenths, flags) tuples.
    Flags: ~ scoop into the note from the one before; ! accent; ' ghost."""
    out = []
    for token in text.split():
        name, rest = token.split(":")
        length = int("".join(ch for ch in rest if ch.isdigit()))
        flags = "".join(ch for ch in rest if not ch.isdigit())
        out.append((None if name == "-" else note(name), length, flags))
    return out


ACCENT, GHOST = 1.15, 0.7


def line(pattern, channel, phrases, instrument, level, shift=0, start=0, pan=None):
    """Write a melody from phrase strings (lengths in sixteenths), from sixteenth
    `start` on; returns its notes as (row, note, rows). A rest or the end of
    the last phrase keys the sounding note off."""
    notes, slot, previous = [], start, None
    for text in phrases:
        for pitch, length, flags in parse_phrase(text):
            row = slot * STEP
            if pitch is None:
                if previous is not None:
                    pattern.off(row, channel)
                previous = None
                slot += length
                continue
            pitch += shift
            strength = level * (ACCENT if "!" in flags else GHOST if "'" in flags else 1.0)
            if "~" in flags and previous is not None:
                scoop(pattern, row, channel, previous, pitch, strength)
            else:
                pattern.play(row, channel, pitch, instrument, strength, pan)
            notes.append((row, pitch, length * STEP))
            previous = pitch
            slot += length
    if previous is not None:
        pattern.off(slot * STEP, channel)
    return notes


def scoop(pattern, row, channel, source, target, level):
    """Tone portamento from the sounding note to `target`, for as many rows as it takes."""
    ticks = math.ceil(abs(target - source) * 16 / PORTA_SPEED)
    rows = math.ceil(ticks / (SPEED - 1))
    pattern.put(row, channel, target, 0, vol(min(64, level)), TONE_PORTA, PORTA_SPEED)
    for r in range(row + 1, row + rows):
        pattern.put(r, channel, effect=TONE_PORTA, parameter=0)


def pads(pattern, channel, level, octave=0, pan=None, rows=range(0, ROWS), swell=0, delay=0):
    """One held chord (a pad in its voicing, `octave` octaves from the voicing
    octave) per chord of the plan, entering `delay` rows after the change; the
    first rises from half of `level` over `swell` rows, the rest start at
    `level`. A pad entering a row late on the other side from its twin is
    another phase of the same chorus: the pair is heard wide, not doubled;
    at each later change its last chord is faded out within the change's row,
    so that it does not hang over the new chord."""
    previous = None
    for row in rows:
        name = chord_name(pattern.order, row)
        if name == previous:
            continue
        first = previous is None
        previous = name
        at = row + delay
        if at > rows[-1] or chord_name(pattern.order, at) != name:
            continue
        if delay and not swell:   # the last chord lets go at once, not a row into the new one
            pattern.off(row, channel)
            pattern.put(row, channel, volume=vol_slide(-15))
        pitch, instrument = chord_voicing(pattern.order, row, "pad", octave)
        pattern.play(at, channel, pitch, instrument, level / 2 if swell and first else level, pan)
        if swell and first:
            rise(pattern, channel, at, row + swell, level - round(level / 2))
    pattern.off(rows[-1] + 1, channel)


def rise(pattern, channel, first, last, amount):
    """Raise a channel's volume by `amount` between rows `first` and `last` with
    volume-column slides of one a tick, spread evenly over the rows."""
    slides = max(1, round(amount / (SPEED - 1)))
    span = last - first - 1
    for k in range(slides):
        pattern.put(first + 1 + (k * span) // slides, channel, volume=vol_slide(1))


def stabs(pattern, rhythm, level, channel=CHORDS, octave=0, pans=None):
    """Chord stabs from a bar of sixteenths: x a stab, X an accented one, - holds it, . lets go.
    `pans`, when given, alternate the stabs across the stereo field."""
    count = 0
    sounding = False
    for slot in range(ROWS // STEP):
        step = rhythm[slot % len(rhythm)]
        row = slot * STEP
        if step in "xX":
            pan = pans[count % len(pans)] if pans else None
            pitch, instrument = chord_voicing(pattern.order, row, "stab", octave)
            pattern.play(row, channel, pitch, instrument, level * (ACCENT if step == "X" else 1.0), pan)
            count += 1
            sounding = True
        elif step == "." and sounding:
            pattern.off(row, channel)
            sounding = False


BASS_FLOOR = "A-1"


DUCK = 4                 # a bass note on a kick's row starts at a quarter of its level...
DUCK_RISE = 2            # ...and slides back up over this many rows (about 120 ms)


def bassline(pattern, rhythm, level, rows=range(0, ROWS)):
    """Bass from a bar of sixteenths: r root, o octave, f fifth, F fifth an
    octave up, - holds, . lets go. A note on a kick's row is ducked and
    slides back up, so that the kick has its first 100 ms to itself."""
    sounding = False
    for row in rows:
        if row % STEP:
            continue
        step = rhythm[(row // STEP) % len(rhythm)]
        if step in "roFf":
            root = root_note(pattern.order, row, note(BASS_FLOOR))
            fifth = root + parse_chord(chord_name(pattern.order, row))[1][2]
            pitch = {"r": root, "o": root + 12, "f": fifth, "F": fifth + 12}[step]
            accent = 1.0 if row % BEAT in (0, 4) else 0.85
            if pattern.cells[row][KICKS][1] == KICK:
                pattern.play(row, BASS, pitch, BASS_SYNTH, level * accent / DUCK)
                step = math.ceil(level * accent * (1 - 1 / DUCK) / DUCK_RISE / (SPEED - 1))
                for r in range(row + 1, min(row + 1 + DUCK_RISE, ROWS)):
                    if pattern.free(r, BASS):
                        pattern.put(r, BASS, volume=vol_slide(min(15, step)))
            else:
                pattern.play(row, BASS, pitch, BASS_SYNTH, level * accent)
            sounding = True
        elif step == "." and sounding:
            pattern.off(row, BASS)
            sounding = False
    if sounding and rows[-1] + 1 < ROWS:
        pattern.off(rows[-1] + 1, BASS)


DRUM_SOUNDS = {  # character: (channel, instrument, note, volume)
    "k": (KICKS, KICK, "C-4", 64), "b": (KICKS, KICK, "C-4", 50), "q": (KICKS, KICK, "C-4", 46),
    "T": (KICKS, TOM, "C-5", 28), "t": (KICKS, TOM, "G-4", 30), "m": (KICKS, TOM, "D-4", 32),
    "l": (KICKS, TOM, "A-3", 34), "f": (KICKS, TOM, "F-3", 36),
    "s": (SNARES, SNARE, "C-4", 50), "S": (SNARES, SNARE, "C-4", 54), "r": (SNARES, SNARE, "C-4", 20),
    "p": (SNARES, CLAP, "C-4", 50), "P": (SNARES, CLAP, "C-4", 58),
    "h": (HATS, HAT, "C-4", 46), "g": (HATS, HAT, "C-4", 29),
    "o": (HATS, CRASH, "F-4", 40), "O": (HATS, CRASH, "F-4", 38),
    "c": (CYMBALS, CRASH, "C-4", 46), "X": (CYMBALS, CRASH, "C-4", 38), "C": (CYMBALS, CRASH, "C-4", 38),
    "R": (CYMBALS, CRASH, "C-4", 40),
}
# Toms spread from right (high) to left (floor) as a drummer sees them; open
# hats across from the closed ones in the break ("O").
DRUM_PANS = {"T": 0xD0, "t": 0xB0, "m": 0x80, "l": 0x50, "f": 0x30, "o": HAT_PAN, "O": 0x38,
             "X": RIDE_PAN, "C": RIDE_PAN, "R": RIDE_PAN}
OPEN_HAT_ROWS = 2        # an open hat is the crash a fourth up, closed by the pedal over two rows
# A ride hit shares its channel with the hats, so it must have died away
# before the next hat takes the channel: released by a key-off, the crash
# falls only 4 dB in half a beat and the cut is heard as a gate.
RIDE_ROWS = 4


def drums(pattern, text, strength=1.0, start=0, channel=None):
    """Drums from a string of drum characters, one a row ('.' for none; spaces are
    ignored), on their own channels or all on `channel`. A crash is let go on
    its next row, so that its envelope rings it out; an open hat is closed by
    volume slides over OPEN_HAT_ROWS rows."""
    text = "".join(text.split())
    for offset, ch in enumerate(text):
        row = start + offset
        if ch == ".":
            continue
        home, instrument, name, volume = DRUM_SOUNDS[ch]
        where = home if channel is None else channel
        pattern.play(row, where, note(name), instrument, volume * strength, DRUM_PANS.get(ch))
        if ch in "cXC":
            pattern.off(row + 1, where)
        if ch == "R":
            die_away(pattern, row, where, min(64, round(volume * strength)), RIDE_ROWS)
        if ch in "oO":
            level = min(64, round(volume * strength))
            step = math.ceil(level / (OPEN_HAT_ROWS * (SPEED - 1)))
            for r in range(row + 1, min(ROWS, row + 1 + OPEN_HAT_ROWS)):
                if pattern.free(r, where) and not pattern.cells[r][where][2]:
                    pattern.put(r, where, volume=vol_slide(-step))


def die_away(pattern, row, channel, level, rows):
    """Volume slides from a note's first row that bring it from `level` to
    silence by the end of `rows` rows, by about the same number of dB each
    tick, as a struck cymbal decays. The note must be at its instrument's
    own volume, so that its volume column is free for the first slide."""
    ticks = rows * SPEED - 1
    ratio = (0.5 / level) ** (1 / ticks)
    current = level
    for r in range(row, min(ROWS, row + rows)):
        if current <= 0 or (r > row and not pattern.free(r, channel)):
            break
        target = level * ratio ** ((r - row) * SPEED + SPEED - 1)
        step = min(15, max(1, round((current - target) / (SPEED - 1))))
        pattern.put(r, channel, volume=vol_slide(-step))
        current -= step * (SPEED - 1)


def pump(pattern, channel, level, low, rows=range(0, ROWS)):
    """Duck a held voice under every kick, as a sidechained compressor would:
    on a kick's row its volume drops to `low`, and over the next DUCK_RISE
    rows it slides back to `level`. The climax breathes with the beat, and
    the kick's first 120 ms are not stacked on the voice's full level (the
    peaks that set the mix's headroom)."""
    step = min(15, math.ceil((level - low) / DUCK_RISE / (SPEED - 1)))
    for row in rows:
        if pattern.cells[row][KICKS][1] != KICK:
            continue
        cell = pattern.cells[row][channel]
        if cell[0] == KEY_OFF:
            continue
        cell[2] = vol(low)
        for after in range(row + 1, min(row + 1 + DUCK_RISE, ROWS)):
            if pattern.cells[after][channel][0] or pattern.cells[after][channel][2]:
                break
            pattern.put(after, channel, volume=vol_slide(step))


def crescendo(pattern, channel, rows, start, end):
    """Rewrite the volumes of the notes on `rows` to rise from `start` to `end`."""
    rows = [r for r in rows if pattern.cells[r][channel][0] not in (0, KEY_OFF)]
    for i, row in enumerate(rows):
        level = start + (end - start) * i / max(1, len(rows) - 1)
        pattern.cells[row][channel][2] = vol(level)


def swell(pattern, first, last, peak=40):
    """A rising wash of cymbal noise from row `first`, reaching `peak` at row `last`,
    where the next crash takes over."""
    pattern.put(first, CYMBALS, note("C-4"), CRASH, vol(2))
    rise(pattern, CYMBALS, first, last, peak - 2)


def echo_throw(pattern, notes, delay, level, pans, channel=EXTRA, instrument=BELL, fade=0.6):
    """Repeats of the last notes of a phrase `delay` rows apart, fading and
    alternating sides: a delay throw onto a voice of its own."""
    for i, (row, pitch, _) in enumerate(notes):
        at = row + delay
        if at < ROWS:
            pattern.play(at, channel, pitch, instrument, level * fade ** i, pan=pans[i % len(pans)])


ECHO_ROWS = 3            # a dotted sixteenth: the echo falls between the line's sixteenths
SHORTEST_ECHO = 3        # rows; a shorter repeat would be a blip


def sounding(pattern, channel, instrument=None):
    """The note sounding on a channel at each row of a pattern (None when
    silent), from its note cells and key-offs; a scoop counts as its target.
    With `instrument`, only that instrument's notes count (a channel that
    lends itself to an echo also carries drums, whose notes are no pitch)."""
    out, current = [], None
    for row in range(ROWS):
        cell = pattern.cells[row][channel]
        if cell[0] == KEY_OFF:
            current = None
        elif cell[0]:
            current = cell[0] if instrument is None or cell[1] in (0, instrument) else None
        out.append(current)
    return out


def rubs(pitch, other, widest=1):
    """True when two notes lie a semitone apart (or, with `widest` 2, up to a
    whole tone), or that and octaves."""
    return other is not None and 0 < min(abs(pitch - other) % 12, -abs(pitch - other) % 12) <= widest


def echo(pattern, notes, channel, level, pans, instrument=LEAD_SYNTH, delay=ECHO_ROWS, first=0, last=ROWS, widest=1):
    """A quieter repeat of a line `delay` rows later on another channel, thrown
    from side to side (`pans` in turn, or one pan): the line gets depth and
    width. Only repeats starting in rows [first, last) are written, so that
    a channel can lend itself to the echo once its own sound has rung out. A
    repeat is let go where its note ended, `delay` rows late, or earlier
    where the line has moved on to a note a semitone away (a delay's tail
    rubbing against the next note is heard as sour; with `widest` 2, also
    a whole tone away: where the line moves by step). A repeat that would
    cross a chord change (it would sound under a chord it was not written
    for) or last less than SHORTEST_ECHO rows is left out."""
    pans = pans if isinstance(pans, tuple) else (pans,)
    melody = sounding(pattern, LEAD)
    count = 0
    for index, (row, pitch, length) in enumerate(notes):
        at, end = row + delay, min(last, row + length + delay)
        following = [r + delay for r, _, _ in notes[index + 1:]]
        if following:
            end = min(end, following[0])
        for r in range(at, end):
            if chord_name(pattern.order, r) != chord_name(pattern.order, row) or rubs(pitch, melody[r], widest):
                end = r
                break
        if at < first or at >= last or end - at < SHORTEST_ECHO:
            continue
        pattern.play(at, channel, pitch, instrument, level, pans[count % len(pans)])
        count += 1
        if end < ROWS and pattern.free(end, channel) and end not in following:
            pattern.off(end, channel)


# --- The music --------------------------------------------------------------

# The hook, eight bars in sixteenths over Dm | Bb | F | C | Dm | Bb | Gm | Asus4 A:
# a falling three-against-two figure (3+3+4+2+4) that ties over the third beat,
# answered a third lower, a held bar, a scoop from B flat on the beat up to D
# and on to the top F, and a 4-3 suspension.
HOOK = [
    "D6:3 C6:3 A5:4 G5:2 A5:4",
    "Bb5:3 A5:3 F5:4 D5:2 F5:2 G5:2",
    "A5:6 C6:2 A5:2 G5:2 F5:4",
    "G5:4 E5:2 G5:6 A5:2 C6:2",
    "D6:3 C6:3 A5:4 G5:2 A5:4",
    "Bb5:1 D6:3~ F6:4! D6:4 C6:2 Bb5:2",
    "Bb5:4 A5:2 G5:4 A5:2 Bb5:2 C6:2",
    "D6:8 C#6:6 -:2",
]
# The second voice under the hook's repeat in chorus 1 (its first statement
# has the pad's twin on the right instead): long-short-long against the
# hook's triplet feel, rising where the hook falls.
COUNTER = [
    "D5:6 E5:2 F5:8",
    "F5:8 D5:4 F5:4",
    "D5:6 G4:2 D5:6 F5:2",
    "E5:8 E5:4 A4:4",
]
# The verse: the hook's 3+3+2 cell, low and conversational; two-bar
# sentences, the second answered a third lower, the second pair climbing.
VERSE = [
    "A4:3 D5:3 E5:2 F5:3 E5:3 D5:2",
    "E5:3 D5:3 C5:2 G4:6 -:2",
    "F4:3 Bb4:3 C5:2 D5:3 C5:3 Bb4:2",
    "C#5:3 B4:3 A4:2 E4:6 -:2",
    "A4:3 D5:3 E5:2 F5:3 G5:3 A5:2",
    "G5:3 E5:3 D5:2 C5:4 D5:2 E5:2",
    "F5:3 D5:3 Bb4:2 D5:3 F5:3 D5:2",
    "E5:3 G5:3 C6:2 G5:6 -:2",
]
# A line cliche under the verse's second half, entering a sixteenth late.
VERSE_COUNTER = ["-:2 A4:14", "-:2 G4:14", "-:2 F4:14", "-:2 E4:10 -:4"]
BREAKDOWN = [
    "D5:6 C5:2 Bb4:6 C5:2",
    "D5:8 F5:6 G5:2",
    "A5:6 G5:2 F5:8",
    "D5:8 C#5:4 E5:2 A5:2",
]
SOLO = [
    "A5:2 D6:2 C6:2 A5:2 F5:2 G5:2 A5:2 C6:2",
    "E6:4~ D6:2 C6:2 G5:4 A5:2 G5:2",
    "D6:2 C6:2 Bb5:2 A5:2 Bb5:4 C6:2 D6:2",
    "E6:6 C#6:2 A5:4 E5:2 C#5:2",
]
BRIDGE_CALL = [
    "D5:6 F5:2 Bb5:8",
    "A5:6 G5:2 F5:8",
    "E5:6 G5:2 C6:8",
    "D6:6 C6:2 A5:8",
]
BRIDGE_ANSWER = [
    "Bb5:8 D6:8~",
    "C6:6 A5:2 F5:8",
    "G5:4 Bb5:4 D6:8~",
    "E6:8 C6:8",
]
# The bell's broken chords under the bridge's answer: three-three-two.
BRIDGE_BELL = [
    "F5:3 D5:3 Bb4:2 F5:3 D5:3 Bb4:2",
    "C6:3 A5:3 F5:2 C6:3 A5:3 F5:2",
    "D5:3 Bb4:3 G4:2 D5:3 Bb4:3 G4:2",
    "G5:3 E5:3 C5:2 G5:3 E5:3 C5:2",
]
# The break recalls the hook's head over the bass riff and answers it with a
# climb that the riser takes over.
BREAK_CALL = ["D6:3 C6:3 A5:4 G5:2 A5:4", "-:4 F5:2 G5:2 A5:3 C6:3 D6:2"]
# The riser: up through B flat, then B major, a hit on beat three of the last
# bar, one beat of break over the hit's tails, and a run up to the leading
# tone with the snare into E minor.
STOP_ROW = 48            # the hit that starts the break before the last chorus
RUN_ROW = 56             # one beat later the run into the last chorus starts
RISER = ["D5:4 F5:4 Bb5:4 C6:2 D6:2", "D#6:4 F#6:4 B5:4!"]
RUN = ["A#5:1 B5:1 C#6:1 D#6:1!"]   # on the bright lead that the last chorus opens with
# The last chorus's twists (written in D minor, played a tone up): its second
# statement opens with the hook's figure a third higher, and its last two
# bars run a third higher, then up to the top of the suspension and down
# onto the leading tone, so that the final hit resolves it.
TWIST = "F6:3 E6:3 D6:4 C6:2 D6:4"
LAST_HOOK = ["D6:4 C6:2 Bb5:4 C6:2 D6:2 E6:2", "D6:4 E6:4! C#6:6 -:2"]


def intro(pattern, order):
    """Orders 0-1: pads out of silence, left and right (the twin on the lead's
    channel, a row late), the hook's rhythm on a bell; then hats, kick and
    bass come in, a snare build and a cymbal swell into the drop."""
    first = order == 0
    pads(pattern, CHORDS, 36 if first else 38, swell=BAR if first else 0)
    pads(pattern, LEAD, 32 if first else 30, pan=0xD0, swell=BAR if first else 0, delay=1)
    if first:
        line(pattern, EXTRA, HOOK[:2], BELL, 30)
        crescendo(pattern, EXTRA, range(ROWS), 18, 32)
        drums(pattern, "g...g...g...g...h...g.g.h.g.h.g.", start=BAR)
        crescendo(pattern, HATS, range(BAR, ROWS), 8, 30)
        return
    line(pattern, EXTRA, ["Bb5:3 A5:3 G5:4 D5:2 G5:2 A5:2", "E5:3 D5:3 E5:2 C#5:3 A4:3 E5:2"], BELL, 34)
    drums(pattern, "k.......k.......k.......k......." "k.......k.......k.......k...k.k.")
    crescendo(pattern, KICKS, range(ROWS), 34, 58)
    bassline(pattern, "..r-..r-..r-..o-", 1)
    crescendo(pattern, BASS, range(ROWS), 22, 54)
    drums(pattern, "h.g.h.g.h.g.h.g.h.g.h.g.h.g.h.g." "h.g.h.g.h.g.h.g.h.h.h.h.h.h.h.h.")
    crescendo(pattern, HATS, range(ROWS), 22, 34)
    drums(pattern, "r.......r.......r...r...r...r..." "r...r...r...r...r.r.r.r.rrrrrrrr")
    crescendo(pattern, SNARES, range(ROWS), 10, 34)
    swell(pattern, 32, ROWS, 28)


def drop(pattern, order):
    """Order 2: the full beat arrives with the hook's first phrase over a pad
    and stabs thrown left and right; the phrase's last notes are thrown on
    the bell; snare drags into the verse."""
    drums(pattern, "c")
    drums(pattern, "k.......b.......k.......b......." "k.......b.......k.......b.....q.")
    drums(pattern, "........s.......r.......s......." "........s.......r.......S.rSr.S.")
    drums(pattern, "g.g.h.g.g.g.h.g.g.g.h.g.g.g.h.g." "g.g.h.g.g.g.h.g.g.g.h.g.........")
    bassline(pattern, "..r-..r-..r-..o-", 56, rows=range(0, 48))
    bassline(pattern, "..r-..r-..r-..o-" "r-r-o-F-", 56, rows=range(48, ROWS))
    stabs(pattern, "x-.x-.x-...x-.x.", 32, pans=(0x20, 0xE0))
    notes = line(pattern, LEAD, [HOOK[0], "Bb5:3 A5:3 F5:4 D5:6"], LEAD_SYNTH, 50)
    pads(pattern, EXTRA, 24, pan=0xC0, rows=range(0, 48))
    echo_throw(pattern, notes[-2:], 6, 26, (WIDE_LEFT, WIDE_RIGHT))


HELD_BACK = 0.84         # the verse plays 1.5 dB under the levels it would have in a chorus
# The verse's first half: the kick takes the first and third strokes of the
# hook's 3+3+2 and anticipates beat four; four on the floor in its second half.
VERSE_KICKS = ("k...........k...k...........b...", "k.......b.......k.......b.......")
VERSE_SNARES = ("........s...............s.......", "........s.......r.......s.......")
VERSE_HATS = ("....h.......h.......h.......h...", "g.g.h.g.g.g.h.g.g.g.h.g.g.g.h.g.")
VERSE_ENDS = [("........s.....r.", "....h.......h.h."),
              ("........s...r.r.", "....h...h.h.h.h."),
              ("........s.......", "g.g.h.g.g.h.h.h."),
              ("S...............", "................")]


def verse(pattern, order):
    """Orders 3-6: held back, and built on the hook's rhythm: the melody in
    3+3+2 cells, stabs on the same strokes thrown left and right, a broken
    kick and off-beat hats; the lead's echo on the other channel. The second
    half goes four on the floor with sixteenth hats, the stabs answer off the
    beat and a line cliche joins in; a run down all five toms into the
    breakdown."""
    index = order - 3
    half = index // 2
    snare_end, hat_end = VERSE_ENDS[index]
    kick = VERSE_KICKS[half] * 2 if index != 3 else VERSE_KICKS[1] + VERSE_KICKS[1][:16] + "T.t.m.l.f......."
    drums(pattern, kick, 0.8)
    drums(pattern, VERSE_SNARES[half] + VERSE_SNARES[half][:16] + snare_end, 0.8)
    drums(pattern, VERSE_HATS[half] + VERSE_HATS[half][:16] + hat_end, HELD_BACK)
    if index % 2 == 0:
        drums(pattern, "c", HELD_BACK)
    bassline(pattern, "..r-..r-..r-..r-" if index % 2 == 0 else "..r-..r-..r-..o-", 50 * HELD_BACK)
    stabs(pattern, "x-.x-.x-........" if half == 0 else "x-.x-.x-..x-..x-", 30 * HELD_BACK, pans=(0x20, 0xE0))
    notes = line(pattern, LEAD, VERSE[2 * index:2 * index + 2], LEAD_SYNTH, 52 * HELD_BACK)
    if half == 0:
        echo(pattern, notes, EXTRA, 24 * HELD_BACK, (0xE0, 0x20))
    else:
        line(pattern, EXTRA, VERSE_COUNTER[2 * (index - 2):2 * (index - 2) + 2], FLUTE, 24 * HELD_BACK, pan=0xD0)


def breakdown(pattern, order):
    """Orders 7-8: a real drop: no kick, the bass held low and soft, pads wide on
    both sides, the flute sings; then the kick comes back, stabs build, the
    toms climb in threes under snare accents and a reversed cymbal sweeps
    into the chorus."""
    index = order - 7
    if index == 1:   # the stabs take over the left pad's channel in the second bar
        stabs(pattern, "................x.x.x.x.x.x.x.x.", 22, pans=(0x30, 0xD0))
        crescendo(pattern, CHORDS, range(BAR, ROWS), 14, 32)
    pads(pattern, CHORDS, 24 + 8 * index, pan=0x20, rows=range(0, ROWS if index == 0 else BAR))
    pads(pattern, EXTRA, 22 + 6 * index, pan=0xE0, delay=1)
    line(pattern, LEAD, BREAKDOWN[2 * index:2 * index + 2], FLUTE, 30 + 8 * index, pan=0x80)
    if index == 0:
        drums(pattern, "c", 0.6)
        bassline(pattern, "r-------------..r-------------..", 26)
        drums(pattern, "....g.......g.......g.......g..." "....g.......g.......g...g...g.g.", 0.6)
        drums(pattern, "................................" "........................r.....r.")
        return
    bassline(pattern, "r-------..r-..r-r-..r-..r-..r-..", 48)
    drums(pattern, "k...............k..............." "k.....f.....m.....t.....T.T.T.T.")
    crescendo(pattern, KICKS, range(ROWS), 46, 50)
    drums(pattern, "....g.......g.......g.......g.g." "h.g.h.g.h.g.h.g.h.h.h.h.h.h.h.h.", 0.85)
    drums(pattern, "........r...............r......." "........s.......s.......s.s.S.SS")
    crescendo(pattern, SNARES, range(BAR, ROWS), 30, 45)
    reverse_swell(pattern, CYMBALS, BAR, ROWS, 44, 0x80)


CHORUS_KICK = "k.......b.......k.......b......."
CHORUS_SNARE = "........s.......r.......s.....r."
CHORUS_HATS = "g.g.o...g.g.o...g.g.o...g.g.o..."   # soft on the beat, open on the off-beat
ECHO_PANS = (0x18, 0xE8)  # the lead's echo thrown from side to side


def chorus(pattern, order):
    """Orders 9-12: the hook over a pad hard left and its twin hard right, the
    echo thrown from side to side once the crash has rung; on the repeat
    the flute's second voice takes the right; octave bass off the beat,
    open hats; a different fill at the end of each phrase, the last one kick
    and snare together in threes under a cymbal swell."""
    index = order - 9
    ends = [("k.......b.......", "........s.....r.", "g.g.o...g.g.h.h."),
            ("k.......b.....k.", "........s...s.S.", "g.g.o...g.g....."),
            ("k.......b.......", "........s.....r.", "g.g.o...g.g.o..."),
            ("k.....k.....k.k.", "S.r...S.r...S.S.", "g.g.o...........")]
    kick_end, snare_end, hat_end = ends[index]
    drums(pattern, CHORUS_KICK + CHORUS_KICK[:16] + kick_end, 0.92)
    drums(pattern, CHORUS_SNARE + CHORUS_SNARE[:16] + snare_end, 0.9)
    drums(pattern, CHORUS_HATS + CHORUS_HATS[:16] + hat_end)
    if index % 2 == 0:
        drums(pattern, "c")
    if index == 3:
        swell(pattern, 48, ROWS, 34)
    bassline(pattern, "..r-..o-..r-..o-" if index % 2 == 0 else "..r-..o-..r-.ro-", 54)
    pads(pattern, CHORDS, 27, pan=WIDE_LEFT)
    if index < 2:
        pads(pattern, EXTRA, 25, pan=WIDE_RIGHT, delay=1)
    else:
        line(pattern, EXTRA, COUNTER[2 * (index - 2):2 * (index - 2) + 2], FLUTE, 20, pan=0xE8)
    notes = line(pattern, LEAD, HOOK[2 * index:2 * index + 2], LEAD_SYNTH, 42)
    echo(pattern, notes, CYMBALS, 18, ECHO_PANS, first=BAR if index % 2 == 0 else 0, last=48 if index == 3 else ROWS)


def solo(pattern, order):
    """Orders 13-14: sixteenth-note runs with a scoop and their echo over busy
    hats, stabs thrown left and right over a pad."""
    index = order - 13
    drums(pattern, "k.......b.......k.......b......." * 2)
    drums(pattern, "........s.....r.........s....r.." + ("........s.....r.........s...r.r." if index == 0
                                                       else "........s.....r.....S.s.S.S.SSSS"))
    drums(pattern, "g.g.h.g.g.g.h.g.g.g.h.g.g.g.h.g." + ("g.g.h.g.g.g.h.g.g.g.h.g.g.g.h.g." if index == 0
                                                       else "g.g.h.g.g.g.h.g.g.g.h.g........"))
    if index == 0:
        drums(pattern, "c")
    bassline(pattern, ".rr-.ro-.rr-.ro-" if index == 0 else ".rr-.ro-.rr-.rof", 56)
    stabs(pattern, "x.x..x.x..x.x...", 32, pans=(0x18, 0xE8))
    pads(pattern, EXTRA, 22, pan=0xB0)
    notes = line(pattern, LEAD, SOLO[2 * index:2 * index + 2], LEAD_SYNTH, 52)
    echo(pattern, notes, CYMBALS, 16, ECHO_PANS, first=BAR if index == 0 else 0)


def bridge(pattern, order):
    """Orders 15-18: half time. First a drop: no kick or bass line, only a soft
    pulse, while the bell calls over wide pads (the twin on the lead's
    channel); then the groove returns, kick and bass locked together, and the
    lead answers, with its echo, while the bell breaks the chords; floor toms
    and a run up into the break."""
    index = order - 15
    last = index == 3
    if index < 2:
        pads(pattern, CHORDS, 36, pan=0x20)
        pads(pattern, LEAD, 32, pan=0xE0, delay=1)
        drums(pattern, "q..............................." * 2 if index == 0 else "q...............................")
        drums(pattern, "g...g...g...g...g...g...g...g.g." * 2, 0.8)
        bassline(pattern, "r-------------..", 34)
        if index == 0:
            drums(pattern, "c", 0.7)
        line(pattern, EXTRA, BRIDGE_CALL[2 * index:2 * index + 2], BELL, 46)
        return
    pads(pattern, CHORDS, 32, pan=0x30)
    drums(pattern, "k...................k.......b..." +
          ("k...................k.......b..." if not last else "k...............f...f...l.m.t.T."))
    drums(pattern, "................s..............." "................s......." +
          ("......r." if not last else "S...S.S."))
    drums(pattern, "h...h.g.h...h...h...h.g.h...h..." + ("h...h.g.h...h...h...h.g.h...h.g." if not last
                                                       else "h...h.g.h...h..................."))
    if index == 2:
        drums(pattern, "c", 0.8)
    if last:
        swell(pattern, 48, ROWS, 30)
    bassline(pattern, "r-----..r-r-..r-" if index == 2 else "r-----..r-r-o-f-", 56)
    notes = line(pattern, LEAD, BRIDGE_ANSWER[2 * (index - 2):2 * (index - 2) + 2], LEAD_SYNTH, 58)
    echo(pattern, notes, CYMBALS, 20, ECHO_PANS, first=BAR if index == 2 else 0, last=48 if last else ROWS)
    line(pattern, EXTRA, BRIDGE_BELL[2 * (index - 2):2 * (index - 2) + 2], BELL, 28, pan=WIDE_RIGHT)


def break_and_riser(pattern, order):
    """Orders 19-20: drums and a bass riff, closed hats on the right and open
    ones on the left, while the lead recalls the hook's head and climbs out
    of it; then a rising line over building stabs and claps, a hit on beat
    three of the last bar, one beat of break over the hit's tails, and a run
    up to the leading tone with the snare into the key change."""
    if order == 19:
        drums(pattern, "c")
        drums(pattern, "k.......k.......k.......k......." "k.......k.......k.......k.k.k.k.", 0.9)
        drums(pattern, "........s.....r.........s....r.." "........s.....r.........s.s.S...", 0.9)
        drums(pattern, "h.g.O...h.g.h.h.h.g.O...h.g.h.h." "h.g.O...h.g.h.h.h.g.h.h.h.h.h.h.")
        bassline(pattern, "r-.r-.o.r-.rF-o.", 56, rows=range(0, BAR))
        bassline(pattern, "r-.r-.o.r-.ro-F-", 56, rows=range(BAR, ROWS))
        notes = line(pattern, LEAD, BREAK_CALL, LEAD_SYNTH, 46)
        echo(pattern, notes, CYMBALS, 20, ECHO_PANS, first=BAR)
        pads(pattern, CHORDS, 26, pan=0x18, rows=range(BAR, ROWS), swell=BAR)
        pads(pattern, EXTRA, 24, pan=0xE8, rows=range(BAR, ROWS), swell=BAR, delay=1)
        return
    drums(pattern, "k.......k.......k.......k......." "k...k...k...k...k...............", 0.85)
    drums(pattern, "p.......p.......p...p...p...p..." "p...p...p.p.p.p.p.......S.S.S.S.")
    crescendo(pattern, SNARES, range(0, STOP_ROW), 20, 50)
    crescendo(pattern, SNARES, range(RUN_ROW, ROWS), 26, 52)
    drums(pattern, "h.h.h.h.h.h.h.h.h.h.h.h.h.h.h.h." "h.h.h.h.h.h.h.h.................", 0.7)
    drums(pattern, "c", start=STOP_ROW)
    bassline(pattern, "r-r-r-r-r-r-r-r-", 54, rows=range(0, STOP_ROW + 2))
    stabs(pattern, "x.x.x.x.x.x.x.x.x.x.x.x.X.......", 26, pans=(0x18, 0xE8))
    crescendo(pattern, CHORDS, range(0, STOP_ROW), 16, 36)
    # The pads swell on both sides up to the hit; the left one (B major from
    # the second bar) is left hanging through the break and falls away.
    pads(pattern, EXTRA, 24, pan=0x20, swell=BAR)
    fall(pattern, EXTRA, STOP_ROW + 4, ROWS, 20)
    pads(pattern, CYMBALS, 22, pan=0xE0, rows=range(0, STOP_ROW), swell=BAR, delay=1)
    line(pattern, LEAD, RUN, BRIGHT_LEAD, 42, start=RUN_ROW // STEP)
    line(pattern, LEAD, RISER, LEAD_SYNTH, 50)
    # The lead holds its B through the break and lets it fall, while a
    # reversed cymbal rises on the hats' channel into the downbeat.
    fall(pattern, LEAD, STOP_ROW + 2, RUN_ROW, 28)
    reverse_swell(pattern, HATS, STOP_ROW + 2, ROWS, 40, 0xA8)


def fall(pattern, channel, first, last, amount):
    """Lower a channel's volume by `amount` between rows `first` and `last` with
    volume-column slides spread evenly over the rows."""
    slides = max(1, round(amount / (SPEED - 1)))
    span = last - first
    per_row = math.ceil(slides / span)
    done = 0
    for r in range(first, last):
        step = min(per_row, slides - done)
        if step <= 0:
            break
        pattern.put(r, channel, volume=vol_slide(-step))
        done += step


def reverse_swell(pattern, channel, first, last, peak, pan):
    """A cymbal played backwards: the crash from silence, rising slowly and then
    ever faster to `peak` at row `last`, where the next downbeat cuts it."""
    pattern.put(first, channel, note("C-4"), CRASH, vol(1), SET_PANNING, pan)
    level = 1
    for r in range(first + 1, last):
        target = 1 + (peak - 1) * ((r + 1 - first) / (last - first)) ** 2
        step = max(0, min(15, int((target - level) / (SPEED - 1))))
        if step:
            pattern.put(r, channel, volume=vol_slide(step))
            level += step * (SPEED - 1)


FINALE = 1.25            # the last chorus plays its cymbals this much louder (+2 dB)...
FINALE_KICK, FINALE_SNARE = 0.95, 1.0   # ...and its kick and clap softer: they would only add peak
FINALE_SNARES = ["........p.....r.........p....r..", "..r.....p...r.r...r.....p...r..."]
FINALE_HATS = "g.h.g.h.g.h.g.h."
# The repeat rides the crash on every beat, on the hats' channel, with the
# sixteenth hats going on between: each ride hit dies away within half a
# beat, before the next hat (no wash of hits choking each other).
FINALE_RIDE = "R.......R......."
FINALE_RIDE_HATS = "....g.h.....g.h."
ARPEGGIO = (0, 1, 2, 0, 1, 2, 3, 2)   # voicing notes a half bar, three-three-two like the hook
ARPEGGIO_PAN = 0x18


def arpeggio(pattern, channel, level, rows, echo_channel, echo_instrument):
    """The chords broken into sixteenths on the bell, an octave above the
    voicing: a new layer for the last chorus. The first note of each group of
    three (and of the closing two) is accented. A chord tone a semitone from
    the lead's note or from its echo (a passing tone against the bell, or the
    echo still holding it) gives way to the next one up the shape."""
    lead, repeat = sounding(pattern, LEAD), sounding(pattern, echo_channel, echo_instrument)
    melody = list(zip(lead, repeat))
    previous = None
    for row in rows:
        if row % STEP:
            continue
        pitch, instrument = chord_voicing(pattern.order, row, "pad", 1)
        intervals = SHAPES[instrument - PAD_FIRST][2]
        slot = (row // STEP) % len(ARPEGGIO)
        pick = ARPEGGIO[slot] % len(intervals)
        shape = [pitch + intervals[(pick + step) % len(intervals)] for step in range(len(intervals))]
        clear = [c for c in shape if not any(rubs(c, other) for r in (row, row + 1) for other in melody[r])]
        choice = shape[-1] if not clear else clear[0]
        if clear and choice != shape[0] and choice == previous:
            # a stand-in that only repeats the note before would stall the figure:
            # the nearest other clear tone to the one the figure wanted
            choice = min((c for c in clear if c != previous), key=lambda c: abs(c - shape[0]), default=choice)
        accent = 1.0 if slot in (0, 3, 6) else 0.75
        pattern.play(row, channel, choice, BELL, level * accent, ARPEGGIO_PAN)
        previous = choice


# The last chorus's own counter-melody for its repeat (written in D minor,
# played a tone up): a riff of dotted quarters and a quarter (three-three-two
# in eighths, the hook's grouping at half speed) that climbs where the hook
# falls, and holds the fifth under the hook's suspension.
COUNTER_HOOK = [
    "A4:6 D5:6 F5:4",
    "F5:6 D5:6 F5:4",
    "D5:6 Bb4:6 D5:4",
    "E5:8 E5:6 -:2",
]


def climax(pattern, order):
    """Orders 21-24: the chorus a tone higher and bigger, on the bright lead: a
    gated clap on the backbeat, rolling bass, a pad hard right, the chords
    broken into sixteenths on the bell far left, sixteenth hats, the lead's
    echo thrown from side to side: wider than the verse and chorus 1. The
    repeat changes the drums (the crash ridden on every beat over the hats, busier ghost
    notes) and the voices: the hook opens a third higher and a counter-riff
    of its own takes the arpeggio's place on the left; its last statement is
    lifted; a fill in threes, kick and snare together with the toms between,
    into the final hit. The pad and the left-hand voice duck under every kick."""
    index = order - 21
    last = index == 3
    repeat = index >= 2
    kick = "k.......b.......k.......b......."
    drums(pattern, kick + (kick if index == 0 else "k.......b.......k.....q.b......." if index == 1
                           else "k.......b.......k.......b.....q." if index == 2
                           else "k.......b.......b.....b.....b..."), FINALE_KICK)
    drums(pattern, FINALE_SNARES[repeat] + ("........p.....r.........p...r.r." if index == 1
                                            else "........p.....r.s.....s.....p.p." if last
                                            else FINALE_SNARES[repeat]), FINALE_SNARE)
    if last:   # the toms between the fill's kicks, on the crash's channel: the kick rings under them
        drums(pattern, "..T.t...m.l.....", start=48, channel=CYMBALS)
    if index % 2 == 0:
        drums(pattern, "X", FINALE)
    if repeat:
        drums(pattern, FINALE_RIDE * (4 if not last else 3), channel=HATS)
        drums(pattern, FINALE_RIDE_HATS * (4 if not last else 3), 0.6)
    else:
        drums(pattern, FINALE_HATS * 4, 0.75)
    bassline(pattern, ".rrr.ror.rrr.rof" if not last else ".rrr.ror.rrr.ror.rrr.rorr-------", 58)
    pads(pattern, CHORDS, 44, pan=WIDE_RIGHT)
    hook = (HOOK[2 * index:2 * index + 2] if index < 2 else [TWIST, HOOK[5]] if index == 2 else LAST_HOOK)
    notes = line(pattern, LEAD, hook, BRIGHT_LEAD, 56 if index == 0 else 50, shift=2)
    echo(pattern, notes, CYMBALS, 18, ECHO_PANS, instrument=BRIGHT_LEAD,
         first=BAR if index % 2 == 0 else 0, last=48 if last else ROWS, widest=2)
    if not repeat:
        arpeggio(pattern, EXTRA, 50, range(0, ROWS if index == 0 else ROWS - STEP), CYMBALS, BRIGHT_LEAD)
    else:
        line(pattern, EXTRA, COUNTER_HOOK[2 * (index - 2):2 * (index - 2) + 2], FLUTE, 36, shift=2, pan=0x18)
    pump(pattern, CHORDS, 44, 14)
    pump(pattern, EXTRA, 50 if not repeat else 36, 18)


def outro(pattern, order):
    """Orders 25-26: one E minor hit, kick, clap, crash, bass, pads on both sides
    over two octaves (the right one on the hats' channel, the drums being
    done) and the lead's last E, left to ring while the bell recalls the
    hook's first bar with its echo thrown from side to side on the snare's
    channel, all under the fade."""
    if order == 26:
        return
    drums(pattern, "k")
    drums(pattern, "P")
    drums(pattern, "c", 0.85)
    pattern.play(0, BASS, note("E-2"), BASS_SYNTH, 56)
    pattern.off(40, BASS)
    pattern.play(0, CHORDS, *chord_voicing(order, 0, "pad"), 34, 0x30)
    pattern.play(0, HATS, *chord_voicing(order, 0, "pad", -1), 34, WIDE_RIGHT)
    line(pattern, LEAD, ["E6:12 -:20"], BRIGHT_LEAD, 40)
    notes = line(pattern, EXTRA, ["-:8 E6:3 D6:3 B5:4 A5:2 B5:6 -:6"], BELL, 30)
    echo_throw(pattern, notes, 6, 22, (WIDE_LEFT, WIDE_RIGHT), channel=SNARES)


SECTIONS = ([intro] * 2 + [drop] + [verse] * 4 + [breakdown] * 2 + [chorus] * 4 + [solo] * 2
            + [bridge] * 4 + [break_and_riser] * 2 + [climax] * 4 + [outro] * 2)

FADE_FROM, FADE_TO = (25, 8), (26, 56)   # (order, row): the global volume falls from 64 to 0
FADE_CHANNEL = CYMBALS


def fade(patterns):
    """Global-volume slides (H01, 2 a row at speed 3) spread evenly from
    FADE_FROM to FADE_TO, so the volume falls in a straight line, and F00 at
    the very end."""
    first = FADE_FROM[0] * ROWS + FADE_FROM[1]
    span = FADE_TO[0] * ROWS + FADE_TO[1] - first
    slides = 64 // (SPEED - 1)
    for k in range(slides):
        at = first + (k * span) // (slides - 1)
        patterns[at // ROWS].put(at % ROWS, FADE_CHANNEL, effect=GLOBAL_SLIDE, parameter=0x01)
    patterns[-1].put(ROWS - 1, FADE_CHANNEL, effect=SET_SPEED, parameter=0x00)


def end_notes(patterns):
    """Key-off every pitched note still sounding where its chord ends."""
    for channel in range(CHANNELS):
        sounding, previous, instrument = False, None, 0
        for pattern in patterns:
            for row in range(ROWS):
                cell = pattern.cells[row][channel]
                name = chord_name(pattern.order, row)
                if sounding and name != previous and cell[0] == 0:
                    cell[0] = KEY_OFF
                if cell[0] == KEY_OFF:
                    sounding = False
                elif cell[0]:
                    instrument = cell[1] or instrument
                    sounding = instrument not in DRUM_INSTRUMENTS
                previous = name


def compose(kit):
    """Every order's pattern, in playing order, for the instruments `kit`."""
    DEFAULT_VOLUME.update({number: inst.get("volume", 64) for number, inst in enumerate(kit, start=1)})
    patterns = []
    for order, section in enumerate(SECTIONS):
        pattern = Pattern(order)
        section(pattern, order)
        patterns.append(pattern)
    fade(patterns)
    end_notes(patterns)
    return patterns


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = argv[1] if len(argv) > 1 else os.path.join(here, "..", "assets", "module.xm")
    kit = instruments()
    by_number = [None] * len(ORDERS)
    for pattern in compose(kit):
        by_number[ORDERS[pattern.order]] = pattern.rows()
    size = write_module(out_path, "Talix", "Brumvel's own tools", ORDERS, RESTART, CHANNELS,
                        by_number, kit, SPEED, TEMPO)
    print("%s: %d bytes" % (out_path, size))


if __name__ == "__main__":
    main(sys.argv)
