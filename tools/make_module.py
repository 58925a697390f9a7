#!/usr/bin/env python3
"""Compose the demo's tune and write it as assets/module.xm.

"Talix": a driving synth-pop tune in D minor at 121 BPM that lifts a whole
tone to E minor for its last chorus. Speed 3: eight rows are one beat and a
pattern of 64 rows is two bars of 4/4; every order has a pattern of its own.
The demo takes its cues from the playing position, so the timing layout is
fixed: no speed, tempo, break, jump, loop or delay effect anywhere except F00
on the very last row, and a fade by global-volume slides on channel 6 over
orders 24 to 26.

Every pitched instrument is tuned so that a written note sounds at its own
pitch (C-4 is middle C), and every pitched note ends, by a new note or a
key-off, where the chord it was written for ends.

Usage: make_module.py [OUT.xm]   (defaults to assets/module.xm beside this folder)
"""
import math
import os
import random
import sys

from xm import KEY_OFF, note, write_module

ROWS = 64
BAR = 32                 # rows
HALF_BAR = 16
BEAT = 8
CHANNELS = 6
SPEED, TEMPO = 3, 121
ORDERS = [0, 1, 4, 5, 6, 7, 8, 9, 2, 3] + list(range(10, 27))
RESTART = 18
KICKS, BASS, CHORDS, LEAD, PERC, EXTRA = range(CHANNELS)
LEAD_SYNTH, BASS_SYNTH, PLUCK, PAD, FLUTE, KICK, SNARE, HAT, CYMBAL = range(1, 10)
DRUM_INSTRUMENTS = {KICK, SNARE, HAT, CYMBAL}
SAMPLE_RATE = 8363       # Hz: XM plays a sample unshifted at C-4 at this rate
CYCLE = 32               # frames in one period of a pitched waveform at C-4 (261 Hz)

ARPEGGIO, TONE_PORTA, VIBRATO, SET_PANNING = 0x0, 0x3, 0x4, 0x8
GLOBAL_SLIDE, PANNING_SLIDE, SET_SPEED = 0x11, 0x19, 0xF
LEFT = 0x30              # 8xx: where the echo and the second voice sit, left of the centre (0x80)
VIBRATO_SHAPE = 0x54     # 4xy: speed 5, depth 4
PORTA_SPEED = 0x10       # 3xx: one semitone per tick
FADE_ROWS = 8            # a held note with vibrato dies away over its last rows
VIBRATO_DELAY = 6        # rows into a held note before its vibrato starts
STOP_ROW = ROWS - 4      # the riser falls silent here, a beat before the last chorus
SPREAD = 0x01            # Pxy: the intro's pads drift apart one step a tick


def vol(level):
    """Volume-column 'set volume', 0..64."""
    return 0x10 + max(0, min(64, int(round(level))))


def vol_slide(step):
    """Volume-column slide per tick: up for a positive step, down for a negative one."""
    return (0x70 + step) if step > 0 else (0x60 - step)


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


def harmonics(length, cycles, amplitudes):
    """A loop of `length` frames holding `cycles` periods of a harmonic series."""
    out = [0.0] * length
    for k, amplitude in enumerate(amplitudes, start=1):
        if amplitude == 0.0 or 2 * k * cycles >= length:
            continue
        step = 2 * math.pi * k * cycles / length
        for i in range(length):
            out[i] += amplitude * math.sin(step * i)
    return out


def saw(count, brightness):
    """Harmonic amplitudes of a sawtooth, rolled off above `brightness`."""
    return [math.exp(-k / brightness) / k for k in range(1, count + 1)]


def square(count, brightness):
    """Harmonic amplitudes of a square wave (odd harmonics), rolled off above `brightness`."""
    return [(math.exp(-k / brightness) / k if k % 2 else 0.0) for k in range(1, count + 1)]


LEAD_FINETUNE = -8  # 1/128 semitones: centres the pair of voices, an eighth of a semitone apart, on the pitch


def lead_wave():
    """A saw and a square an eighth of a semitone apart, 128 periods long, so
    that they beat slowly: a wide, bright lead."""
    cycles = 128
    length = cycles * CYCLE
    low = harmonics(length, cycles, saw(15, 10.0))
    high = harmonics(length, cycles + 1, square(15, 6.0))
    return normalised([0.5 * a + 0.7 * b for a, b in zip(low, high)], 32000, clip16)


def bass_wave():
    """A saw and a square with their upper harmonics rolled off: round, with an
    edge. Twice CYCLE long for more harmonics, so retuned an octave up
    (relative note +12)."""
    edge = [a + 0.6 * b for a, b in zip(saw(31, 8.0), square(31, 6.0))]
    return normalised(harmonics(2 * CYCLE, 1, edge), 32000, clip16)


def pluck_wave():
    """A 25 % pulse, hollow and bright, for the chord arpeggios."""
    amplitudes = [math.sin(math.pi * k / 4) / k * math.exp(-k / 7.0) for k in range(1, 16)]
    return normalised(harmonics(CYCLE, 1, amplitudes), 28000, clip16)


def pad_wave():
    """Three soft saws a quarter semitone apart, 64 periods long: a chorused pad."""
    cycles = 64
    length = cycles * CYCLE
    total = [0.0] * length
    for detune in (-1, 0, 1):
        for i, v in enumerate(harmonics(length, cycles + detune, saw(12, 4.0))):
            total[i] += v
    return normalised(total, 120, clip8)


def flute_wave():
    """A rounded square: mostly fundamental with soft odd harmonics."""
    amplitudes = [(1.0 / (k * k) if k % 2 else 0.0) for k in range(1, 12)]
    amplitudes[1] = 0.08
    return normalised(harmonics(CYCLE, 1, amplitudes), 28000, clip16)


DRUM_RATE = 2 * SAMPLE_RATE  # drums are played at C-4 with relative note +12


def kick_wave():
    """A sine sweeping down from 170 Hz to 48 Hz, with a short click."""
    out, phase = [], 0.0
    for i in range(int(0.26 * DRUM_RATE)):
        t = i / DRUM_RATE
        phase += 2 * math.pi * (48 + 122 * math.exp(-t * 30)) / DRUM_RATE
        click = 0.5 * math.exp(-t * 400) * math.sin(2 * math.pi * 1800 * t)
        out.append((math.sin(phase) + click) * math.exp(-t * 7.5))
    return normalised(out, 127, clip8)


def snare_wave():
    """Bright noise over a 185 Hz body, both decaying fast."""
    rng = random.Random(121)
    out, previous = [], 0.0
    for i in range(int(0.2 * DRUM_RATE)):
        t = i / DRUM_RATE
        noise = rng.uniform(-1, 1)
        bright = noise - 0.5 * previous
        previous = noise
        body = math.sin(2 * math.pi * 185 * t) * math.exp(-t * 28)
        out.append(0.8 * body + bright * math.exp(-t * 13))
    return normalised(out, 127, clip8)


HAT_RATE = 4 * SAMPLE_RATE  # hats and cymbals are played at C-4 with relative note +24


def hiss(length, seed):
    """High-passed noise: each value less the one before."""
    rng = random.Random(seed)
    previous, out = 0.0, []
    for _ in range(length):
        value = rng.uniform(-1, 1)
        out.append(value - previous)
        previous = value
    return out


def hat_wave():
    """A closed hi-hat: 60 ms of hiss with a fast decay."""
    noise = hiss(int(0.06 * HAT_RATE), 7)
    return normalised([v * math.exp(-i / HAT_RATE * 70) for i, v in enumerate(noise)], 127, clip8)


def cymbal_wave():
    """A loop of hiss; its instrument's envelope shapes crash and open hat."""
    return normalised(hiss(4096, 11), 110, clip8)


def instruments():
    """The nine instruments, in instrument-number order."""
    return [
        dict(name="Talix by Brumvel", sample=lead_wave(), bits=16, loop=True, volume=64,
             finetune=LEAD_FINETUNE,
             envelope=[(0, 0), (2, 64), (10, 58), (30, 54)], sustain=3, fadeout=6000,
             vibrato=(0, 40, 3, 12)),
        dict(name="bass", sample=bass_wave(), bits=16, loop=True, volume=64, relative_note=12,
             envelope=[(0, 64), (5, 56), (18, 50)], sustain=2, fadeout=8192),
        dict(name="pluck", sample=pluck_wave(), bits=16, loop=True, volume=64, panning=184,
             envelope=[(0, 64), (3, 40), (14, 22), (40, 14)], fadeout=8192),
        dict(name="pad", sample=pad_wave(), loop=True, volume=64,
             envelope=[(0, 16), (8, 56), (24, 64)], sustain=2, fadeout=4000,
             pan_envelope=[(0, 32), (48, 12), (144, 52), (192, 32)], pan_envelope_loop=(0, 3)),
        dict(name="flute", sample=flute_wave(), bits=16, loop=True, volume=64, panning=112,
             envelope=[(0, 0), (5, 64), (20, 54)], sustain=2, fadeout=6000,
             vibrato=(0, 24, 5, 10)),
        dict(name="kick", sample=kick_wave(), volume=64, relative_note=12),
        dict(name="snare", sample=snare_wave(), volume=64, relative_note=12, panning=120),
        dict(name="hat", sample=hat_wave(), volume=64, relative_note=24, panning=192),
        dict(name="cymbal", sample=cymbal_wave(), loop=True, volume=64, relative_note=24, panning=64,
             envelope=[(0, 64), (6, 40), (30, 22), (100, 8), (180, 0)], fadeout=12000),
    ]


# --- Harmony ----------------------------------------------------------------

PITCH_CLASSES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "sus4": (0, 5, 7)}

# One string per order: two bars split by "|"; a bar of two chords changes at its half.
PLAN = [
    "Dm | Bb",          # 0  intro: pads swell in
    "Gm | Asus4 A",     # 1  intro: bass and kick enter, a snare roll
    "Dm | Bb C",        # 2  the drop: the hook riff
    "Dm | Bb", "F | C", "Dm | Bb", "F | A",             # 3-6   verse
    "Gm | Dm", "Bb | Asus4 A",                          # 7-8   breakdown
    "Bb | F", "C | Dm", "Bb | F", "Gm | A",             # 9-12  chorus
    "Dm | C", "Bb | A",                                 # 13-14 solo
    "Gm | Bb", "F | C", "Gm | Dm", "Bb | A",            # 15-18 bridge
    "Dm | Dm", "Bb | B",                                # 19-20 break and riser
    "C | G", "D | Em", "C | G", "Am | B",               # 21-24 last chorus, in E minor
    "C | D", "Em | Em",                                 # 25-26 outro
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


def pitch_class(pitch):
    """0 for any C, 1 for C#, ... of an XM note number (1 is C-0)."""
    return (pitch - 1) % 12


def lowest(tone, floor):
    """The lowest note of pitch class `tone` at or above the note `floor`."""
    return floor + (tone - floor + 1) % 12


def root_note(order, row, floor):
    """The chord's root as a note number at or above `floor`."""
    return lowest(parse_chord(chord_name(order, row))[0], floor)


def arpeggio_parameter(order, row):
    """0xy for the chord at a row: x and y the chord's two upper intervals."""
    shape = parse_chord(chord_name(order, row))[1]
    return shape[1] << 4 | shape[2]


# --- Patterns ---------------------------------------------------------------

class Pattern:
    """64 rows of six cells; each cell [note, instrument, volume, effect, parameter]."""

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

    def free(self, row, channel):
        """True when the cell holds no note."""
        return self.cells[row][channel][0] == 0

    def rows(self):
        """The cells as tuples for the writer."""
        return [[tuple(cell) for cell in row] for row in self.cells]


def parse_phrase(text):
    """'A4:8 D5:4v -:4 F5:8~' to (note or None, rows, flags) tuples."""
    out = []
    for token in text.split():
        name, rest = token.split(":")
        length = int("".join(ch for ch in rest if ch.isdigit()))
        flags = "".join(ch for ch in rest if not ch.isdigit())
        out.append((None if name == "-" else note(name), length, flags))
    return out


def line(pattern, channel, bars, instrument, level, shift=0):
    """Write a melody from phrase strings, one per bar; returns its notes as
    (row, note, rows). Flags: v vibrato on a long note, dying away at its end;
    ~ glide into the note from the one before."""
    notes, row, previous = [], 0, None
    for text in bars:
        for pitch, length, flags in parse_phrase(text):
            if pitch is None:
                if previous is not None:
                    pattern.put(row, channel, KEY_OFF)
                previous = None
                row += length
                continue
            pitch += shift
            if "~" in flags and previous is not None:
                glide(pattern, row, channel, previous, pitch, level)
            else:
                pattern.put(row, channel, pitch, instrument, vol(level))
            if "v" in flags:
                held(pattern, row, channel, length)
            notes.append((row, pitch, length))
            previous = pitch
            row += length
    return notes


def held(pattern, row, channel, length):
    """Vibrato from the seventh row of a long note on, and a fade over its last rows."""
    for r in range(row + VIBRATO_DELAY, row + length):
        pattern.put(r, channel, effect=VIBRATO, parameter=VIBRATO_SHAPE if r == row + VIBRATO_DELAY else 0)
    for r in range(row + max(VIBRATO_DELAY, length - FADE_ROWS), row + length):
        pattern.put(r, channel, volume=vol_slide(-1))


def glide(pattern, row, channel, source, target, volume):
    """Tone portamento from the sounding note to `target`, for as many rows as it takes."""
    ticks = math.ceil(abs(target - source) * 16 / PORTA_SPEED)
    rows = math.ceil(ticks / (SPEED - 1))
    pattern.put(row, channel, target, 0, vol(volume), TONE_PORTA, PORTA_SPEED)
    for r in range(row + 1, row + rows):
        pattern.put(r, channel, effect=TONE_PORTA, parameter=0)


def voice(pattern, channel, notes, instrument, level, pan):
    """Write (row, note, rows) notes panned by 8xx, each ended by a key-off unless
    the next one starts there. Where the effect column is taken (the fade) a
    note keeps its sample's own panning."""
    for row, pitch, length in notes:
        if pattern.cells[row][channel][3]:
            pattern.put(row, channel, pitch, instrument, vol(level))
        else:
            pattern.put(row, channel, pitch, instrument, vol(level), SET_PANNING, pan)
    for row, pitch, length in notes:
        if row + length < ROWS and pattern.free(row + length, channel):
            pattern.put(row + length, channel, KEY_OFF)


def echo(pattern, notes, delay, level, pan, channel=EXTRA, instrument=LEAD_SYNTH):
    """Repeat a melody `delay` rows later, quieter and panned, where the chord allows."""
    delayed = []
    for row, pitch, length in notes:
        at = row + delay
        if at >= ROWS or chord_name(pattern.order, at) != chord_name(pattern.order, row):
            continue
        if pitch_class(pitch) not in chord_tones(pattern.order, at) and at % BEAT == 0:
            continue
        delayed.append((at, pitch, length))
    voice(pattern, channel, delayed, instrument, level, pan)


def harmony(pattern, notes, level, channel=EXTRA, instrument=LEAD_SYNTH):
    """A second voice under the melody: the nearest chord tone at least a third below each note."""
    lower = []
    for row, pitch, length in notes:
        tones = chord_tones(pattern.order, row)
        lower.append((row, next(p for p in range(pitch - 3, pitch - 13, -1) if pitch_class(p) in tones), length))
    voice(pattern, channel, lower, instrument, level, LEFT)


def pad(pattern, channel, voice, volume, rows=range(0, ROWS)):
    """One sustained chord tone per chord: `voice` 0, 1, 2 is root, third, fifth, from C-4 up."""
    previous = None
    for row in rows:
        name = chord_name(pattern.order, row)
        if name == previous:
            continue
        previous = name
        root, shape = parse_chord(name)
        pattern.put(row, channel, lowest((root + shape[voice]) % 12, note("C-4")), PAD, vol(volume))


def arpeggios(pattern, rhythm, level, channel=CHORDS, instrument=PLUCK, octave_floor="A-3"):
    """Chip chords: the root with 0xy on every row, struck where `rhythm` (32 characters a bar) has x."""
    for row in range(ROWS):
        parameter = arpeggio_parameter(pattern.order, row)
        if rhythm[row % BAR] == "x":
            pattern.put(row, channel, root_note(pattern.order, row, note(octave_floor)), instrument,
                        vol(level), ARPEGGIO, parameter)
        else:
            pattern.put(row, channel, effect=ARPEGGIO, parameter=parameter)


BASS_FLOOR = "A-1"


def bassline(pattern, rhythm, level):
    """Bass from a 32-character bar: r root, o octave, f fifth, . holds."""
    for row in range(ROWS):
        step = rhythm[row % BAR]
        if step == ".":
            continue
        root = root_note(pattern.order, row, note(BASS_FLOOR))
        fifth = root + parse_chord(chord_name(pattern.order, row))[1][2]
        pitch = {"r": root, "o": root + 12, "f": fifth}[step]
        accent = 1.0 if row % BEAT == 0 else 0.85
        pattern.put(row, BASS, pitch, BASS_SYNTH, vol(level * accent))


DRUM_SOUNDS = {  # character: (channel, instrument, note, volume)
    "k": (KICKS, KICK, "C-4", 62),
    "t": (KICKS, KICK, "C-5", 44), "m": (KICKS, KICK, "G-4", 46), "l": (KICKS, KICK, "D-4", 48),
    "s": (PERC, SNARE, "C-4", 56), "S": (PERC, SNARE, "C-4", 62), "r": (PERC, SNARE, "C-4", 30),
    "h": (PERC, HAT, "C-4", 40), "g": (PERC, HAT, "C-4", 22),
    "o": (PERC, CYMBAL, "F-5", 32), "c": (PERC, CYMBAL, "C-4", 50),
}
OPEN_HAT_ROWS = 3


def drums(pattern, bars, strength=1.0, start=0):
    """Drums from strings of drum characters, one character a row; spaces are ignored."""
    text = "".join("".join(bar.split()) for bar in bars)
    for offset, ch in enumerate(text):
        row = start + offset
        if ch == ".":
            continue
        channel, instrument, name, volume = DRUM_SOUNDS[ch]
        pattern.put(row, channel, note(name), instrument, vol(volume * strength))
        if ch == "o" and row + OPEN_HAT_ROWS < ROWS and text[offset + 1:offset + OPEN_HAT_ROWS + 1] == "." * OPEN_HAT_ROWS:
            pattern.put(row + OPEN_HAT_ROWS, channel, KEY_OFF)


def crescendo(pattern, channel, rows, start, end):
    """Rewrite the volumes of the notes on `rows` to rise from `start` to `end`."""
    rows = [r for r in rows if pattern.cells[r][channel][0] not in (0, KEY_OFF)]
    for i, row in enumerate(rows):
        level = start + (end - start) * i / max(1, len(rows) - 1)
        pattern.cells[row][channel][2] = vol(level)


# Drum bars: 32 characters, one a row.
FOUR = "k.......k.......k.......k......."
FOUR_PUSH = "k.......k.......k.......k.....k."
HALF_TIME = "k.............k.........k......."
BACKBEAT = "....h...s...h.......h...s...h..."
BACKBEAT_OPEN = "....o...s...o.......o...s...o..."
BUSY = "..g.h.g.s.g.h.g...g.h.g.s.g.h.g."
BUSY_OPEN = "..g.o...s.g.o.g...g.o...s.g.o.g."
CRASH_BAR = "c.......s...h.......h...s...h..."
HALF_HATS = "....h.......h...s.......h...h.g."
FILL_SNARE = "s.r.s.r.S.s.S.S."                       # 16 rows
FILL_TOMS = "t...t.m.m...l.l."                         # 16 rows
ROLL = "r.r.r.r.r.r.r.r.r.r.r.r.r.r.r.r.rrrrrrrrrrrrrrrr"  # 48 rows

# Phrases, one string a bar.
HOOK = ["D5:4 F5:4 A5:4 C6:4 D6:4 C6:4 A5:4 F5:4", "D5:4 F5:4 Bb5:4 D6:4 E6:4 D6:4 C6:4 G5:4"]
VERSE = [
    ["A4:8 D5:4 E5:4 F5:8 E5:4 D5:4", "F5:8 D5:8 Bb4:12 -:4"],
    ["A4:8 C5:4 D5:4 F5:8 E5:4 C5:4", "E5:8 D5:8 C5:12 -:4"],
    ["A4:8 D5:4 E5:4 F5:8 A5:8", "Bb5:8 A5:4 G5:4 F5:8 D5:8"],
    ["C5:8 F5:4 G5:4 A5:8 G5:4 F5:4", "E5:16v C#5:8 A4:8"],
]
BREAKDOWN = [
    ["G4:8 Bb4:8 D5:16v", "F5:8 E5:4 D5:4 A4:16v"],
    ["Bb4:8 D5:8 F5:12 D5:4", "A4:8 D5:8 C#5:8 E5:8"],
]
CHORUS = [
    ["F5:8 Bb5:8 D6:12 C6:4", "C6:16v A5:8 F5:8"],
    ["G5:8 C6:8 E6:12 D6:4", "D6:8 C6:4 A5:4 D6:16v"],
    ["F5:8 Bb5:8 D6:12 C6:4", "C6:8 A5:8 F6:12 E6:4"],
    ["D6:8 Bb5:8 G5:8 Bb5:8", "A5:16v C#6:8 E6:8"],
]
BRIDGE = [
    ["G5:12 A5:4 Bb5:8 D6:8~", "D6:8 C6:4 Bb5:4 F5:16v"],
    ["C5:8 F5:8 A5:12 G5:4", "G5:16v E5:8 C5:8"],
    ["D5:8 G5:8 Bb5:12 C6:4~", "D6:16v A5:8 F5:8"],
    ["F5:8 G5:8 Bb5:8 A5:8", "C#6:8 B5:4 A5:4 E5:16v"],
]
RISER = ["D5:8 F5:8 Bb5:8 D6:8~", "D#6:8 B5:8 F#6:16v"]
OUTRO = [["E5:8 G5:4 A5:4 G5:8 E5:4 D5:4", "F#5:8 A5:8 D6:16v"],
         ["G5:8 F#5:4 E5:4 B5:16v", "E5:24v -:8"]]


def solo_run(pattern, level):
    """Sixteenth-note runs over the chord tones, up then down each half bar."""
    notes = []
    for start in range(0, ROWS, HALF_BAR):
        tones = sorted(chord_tones(pattern.order, start))
        root = lowest(parse_chord(chord_name(pattern.order, start))[0], note("C-5"))
        ladder = sorted(p for p in range(root, root + 19) if pitch_class(p) in tones)
        shape = [0, 1, 2, 3, 4, 3, 2, 1] if (start // HALF_BAR) % 2 == 0 else [4, 3, 2, 1, 2, 3, 4, 5]
        for step, index in enumerate(shape):
            row = start + 2 * step
            pitch = ladder[min(index, len(ladder) - 1)]
            pattern.put(row, LEAD, pitch, LEAD_SYNTH, vol(level * (1.0 if step % 2 == 0 else 0.8)))
            notes.append((row, pitch, 2))
    return notes


# --- Sections ---------------------------------------------------------------

MIX = {  # volume-column levels of each part at full strength, 0..64
    "lead": 62, "echo": 34, "second": 46, "double": 50, "flute": 64, "solo": 58,
    "bass": 64, "arps": 48, "pad": 54, "pluck line": 36,
}


def level(part, strength=1.0):
    """A part's volume in a section played at `strength` of full."""
    return MIX[part] * strength


def intro(pattern, order):
    """Orders 0-1: pads and a pluck line grow out of silence, hats, bass and kick
    join, a snare roll leads into the drop."""
    first = order == 0
    for channel, voice_index in ((CHORDS, 2 if first else 0), (EXTRA, 1)):
        pad(pattern, channel, voice_index, level("pad", 0.4 if first else 0.6),
            rows=range(0, ROWS if first else 48))
    if first:
        crescendo(pattern, CHORDS, range(ROWS), level("pad", 0.3), level("pad", 0.5))
        crescendo(pattern, EXTRA, range(ROWS), level("pad", 0.3), level("pad", 0.5))
        for row in range(ROWS):
            if row % BAR:
                pattern.put(row, CHORDS, effect=PANNING_SLIDE, parameter=SPREAD << 4)
                pattern.put(row, EXTRA, effect=PANNING_SLIDE, parameter=SPREAD)
    rhythm = "x...x...x...x...x...x...x...x..." if first else "x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x."
    for row in range(ROWS):
        if rhythm[row % BAR] != "x":
            continue
        tones = chord_tones(order, row)
        root = lowest(parse_chord(chord_name(order, row))[0], note("D-5"))
        ladder = [p for p in range(root, root + 13) if pitch_class(p) in tones]
        step = (row // (4 if first else 2)) % 4
        pattern.put(row, LEAD, ladder[[0, 2, 1, 3][step] % len(ladder)], PLUCK, vol(1))
    crescendo(pattern, LEAD, range(ROWS), *((8, 20) if first else (20, level("pluck line"))))
    if first:
        drums(pattern, ["....g.......g.......h.......h.g."], start=BAR)
        crescendo(pattern, PERC, range(BAR, ROWS), 6, 22)
        return
    bassline(pattern, "r...............r...............", level("bass", 0.7))
    crescendo(pattern, BASS, range(ROWS), level("bass", 0.3), level("bass", 0.8))
    for row in range(1, HALF_BAR):
        pattern.put(row, BASS, volume=vol_slide(1))
    drums(pattern, [FOUR, "k.......k.......k.......k.k.k.k."])
    crescendo(pattern, KICKS, range(ROWS), 20, 56)
    drums(pattern, ["....h.......h.......h.......h...", ROLL[:16] + ROLL[32:]])
    crescendo(pattern, PERC, range(BAR, ROWS), 14, 60)


def drop(pattern, order):
    """Order 2: the full beat arrives with the hook riff."""
    bassline(pattern, "r...r...o...r...r...r...o...r...", level("bass"))
    arpeggios(pattern, "x.....x.....x...x.....x.....x...", level("arps"))
    drums(pattern, [FOUR, FOUR[:16] + FILL_TOMS])
    drums(pattern, [CRASH_BAR, BACKBEAT[:16] + FILL_SNARE])
    notes = line(pattern, LEAD, HOOK, LEAD_SYNTH, level("lead", 0.85))
    echo(pattern, notes, 3, level("echo"), LEFT)


def verse(pattern, order):
    """Orders 3-6: the melody over a pulsing bass; the second half gains an echo."""
    index = order - 3
    bassline(pattern, "r...r...o...r...r...r...o...r.f." if index % 2 else "r...r...o...r...r...r...o...r...",
             level("bass", 0.95))
    arpeggios(pattern, "x.....x.....x...x.....x.....x...", level("arps", 0.9))
    last = index == 3
    drums(pattern, [FOUR, FOUR[:16] + (FILL_TOMS if last else FOUR[16:])], 0.9)
    perc_end = FILL_SNARE if last else ("....h...s...h.hh" if index == 1 else BACKBEAT[16:])
    drums(pattern, [CRASH_BAR if index == 0 else BACKBEAT, BACKBEAT[:16] + perc_end], 0.9)
    notes = line(pattern, LEAD, VERSE[index], LEAD_SYNTH, level("lead", 0.9))
    if index >= 2:
        echo(pattern, notes, 6, level("echo"), LEFT)
    else:
        pad(pattern, EXTRA, 1, level("pad", 0.5))


def breakdown(pattern, order):
    """Orders 7-8: no kick; a pad, long bass notes and a soft line; a roll back in."""
    index = order - 7
    pad(pattern, CHORDS, 0, level("pad", 0.5 + 0.15 * index))
    pad(pattern, EXTRA, 1, level("pad", 0.45 + 0.15 * index))
    bassline(pattern, "r...............r...............", level("bass", 0.55 + 0.15 * index))
    line(pattern, LEAD, BREAKDOWN[index], FLUTE, level("flute", 0.75))
    if index == 0:
        drums(pattern, ["....g.......g.......g.......g...", "....h.......h.......h.......h.g."])
    else:
        drums(pattern, ["....h...r...h.......h...r...h...", "r.r.r.r.r.r.r.r." + "rrrrrrrrSSSSSSSS"])
        crescendo(pattern, PERC, range(BAR, ROWS), 16, 58)
        drums(pattern, ["................................", "................k...k...k.k.k.k."])
        crescendo(pattern, KICKS, range(BAR, ROWS), 30, 56)


def chorus(pattern, order):
    """Orders 9-12: the hook melody over driving octaves; a second voice the second time."""
    index = order - 9
    bassline(pattern, "r...o...r...o...r...o...r...o...", level("bass"))
    arpeggios(pattern, "x...x...x...x...x...x...x...x...", level("arps"))
    last = index == 3
    drums(pattern, [FOUR_PUSH, FOUR[:16] + (FILL_TOMS if last else FOUR_PUSH[16:])])
    drums(pattern, [CRASH_BAR if index % 2 == 0 else BACKBEAT_OPEN,
                    BACKBEAT_OPEN[:16] + (FILL_SNARE if last else BACKBEAT_OPEN[16:])])
    notes = line(pattern, LEAD, CHORUS[index], LEAD_SYNTH, level("lead"))
    if index < 2:
        echo(pattern, notes, 6, level("echo"), LEFT)
    else:
        harmony(pattern, notes, level("second"))


def solo(pattern, order):
    """Orders 13-14: sixteenth runs on the lead with an echo; pads hold the chords."""
    index = order - 13
    bassline(pattern, "r...r...o...r...r...r...o...r...", level("bass"))
    pad(pattern, CHORDS, 1, level("pad", 0.8))
    drums(pattern, [FOUR, FOUR[:16] + (FILL_TOMS if index else FOUR[16:])])
    drums(pattern, [CRASH_BAR if index == 0 else BUSY, BUSY[:16] + (FILL_SNARE if index else BUSY[16:])])
    notes = solo_run(pattern, level("solo"))
    echo(pattern, notes, 3, level("echo"), LEFT)


def bridge(pattern, order):
    """Orders 15-18: half time, a gliding lead over pads and slow plucks."""
    index = order - 15
    bassline(pattern, "r...........r...f...........r...", level("bass", 0.9))
    arpeggios(pattern, "x.......x.......x.......x.......", level("arps", 0.8))
    pad(pattern, EXTRA, 2, level("pad", 0.6))
    last = index == 3
    drums(pattern, [HALF_TIME, HALF_TIME[:16] + (FILL_TOMS if last else HALF_TIME[16:])], 0.85)
    drums(pattern, [CRASH_BAR if index == 0 else HALF_HATS,
                    HALF_HATS[:16] + (FILL_SNARE if last else HALF_HATS[16:])], 0.85)
    line(pattern, LEAD, BRIDGE[index], LEAD_SYNTH, level("lead", 0.85))


def break_and_riser(pattern, order):
    """Orders 19-20: drums and a bass riff, then a rising line and a snare roll into the
    key change, with a beat's silence before it."""
    if order == 19:
        bassline(pattern, "r..r..o.r..r..o.r..r..o.r.o.f.o.", level("bass"))
        arpeggios(pattern, "....x.......x.......x.......x...", level("arps", 0.6))
        drums(pattern, [FOUR, FOUR])
        drums(pattern, [BUSY, BUSY[:16] + "s.g.h.g.s.g.h.s."])
        return
    bassline(pattern, "r.r.r.r.o.o.o.o.r.r.r.r.o.o.o.o.", level("bass", 0.9))
    arpeggios(pattern, "x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.", 1)
    crescendo(pattern, CHORDS, range(ROWS), level("arps", 0.3), level("arps"))
    line(pattern, LEAD, RISER, LEAD_SYNTH, level("lead", 0.9))
    for channel in (BASS, CHORDS, LEAD):
        pattern.cells[STOP_ROW][channel][:3] = [KEY_OFF, 0, 0]
    drums(pattern, [FOUR, "k...k...k...k...k.k.k.k.kkkk...."])
    drums(pattern, [ROLL[:32], ROLL[16:44] + "...."])
    crescendo(pattern, PERC, range(ROWS), 20, 62)


def climax(pattern, order):
    """Orders 21-24: the chorus a tone higher, doubled an octave below, on the busiest beat."""
    index = order - 21
    bassline(pattern, "r.r.o...r.r.o...r.r.o...r.o.f.o.", level("bass"))
    arpeggios(pattern, "x...x...x...x...x...x...x...x...", level("arps", 1.1))
    drums(pattern, [FOUR_PUSH, FOUR_PUSH])
    drums(pattern, [CRASH_BAR if index % 2 == 0 else BUSY_OPEN, BUSY_OPEN])
    notes = line(pattern, LEAD, CHORUS[index], LEAD_SYNTH, level("lead", 1.1), shift=2)
    voice(pattern, EXTRA, [(row, pitch - 12, length) for row, pitch, length in notes], LEAD_SYNTH,
          level("double"), LEFT)


def outro(pattern, order):
    """Orders 25-26: the verse's first line in E minor over thinning drums, a last chord."""
    index = order - 25
    bassline(pattern, "r...r...o...r...r...r...o...r..." if index == 0 else "r...............................",
             level("bass", 0.9))
    arpeggios(pattern, "x.....x.....x...x.....x.....x...", level("arps"))
    drums(pattern, [FOUR, FOUR] if index == 0 else [FOUR, "k..............................."])
    drums(pattern, [BACKBEAT, BACKBEAT] if index == 0 else [BACKBEAT, "c..............................."])
    line(pattern, LEAD, OUTRO[index], LEAD_SYNTH, level("lead", 0.9))
    pad(pattern, EXTRA, 1, level("pad", 0.6))


SECTIONS = ([intro] * 2 + [drop] + [verse] * 4 + [breakdown] * 2 + [chorus] * 4 + [solo] * 2
            + [bridge] * 4 + [break_and_riser] * 2 + [climax] * 4 + [outro] * 2)


def fade(pattern):
    """Global-volume slides on channel 6: from 64 to 0 by order 26 row 56."""
    slide_rows = {24: [24, 32, 40, 48, 56],
                  25: [0, 8, 16, 24] + list(range(32, 61, 4)),
                  26: list(range(0, 61, 4))}.get(pattern.order, [])
    for row in slide_rows:
        pattern.put(row, EXTRA, effect=GLOBAL_SLIDE, parameter=0x01)
    if pattern.order == 26:
        pattern.put(62, EXTRA, effect=GLOBAL_SLIDE, parameter=0x0F)
        pattern.put(63, EXTRA, effect=SET_SPEED, parameter=0x00)


def end_notes(patterns):
    """Key-off every pitched note still sounding where its chord ends."""
    for channel in range(CHANNELS):
        sounding, previous = False, None
        for pattern in patterns:
            for row in range(ROWS):
                cell = pattern.cells[row][channel]
                name = chord_name(pattern.order, row)
                if sounding and name != previous and cell[0] == 0:
                    cell[0] = KEY_OFF
                if cell[0] == KEY_OFF:
                    sounding = False
                elif cell[0]:
                    instrument = cell[1] or instrument_of(patterns, pattern, row, channel)
                    sounding = instrument not in DRUM_INSTRUMENTS
                previous = name


def instrument_of(patterns, pattern, row, channel):
    """The last instrument number written on a channel at or before a row."""
    for earlier in reversed(patterns[:pattern.order + 1]):
        last = ROWS - 1 if earlier is not pattern else row
        for r in range(last, -1, -1):
            if earlier.cells[r][channel][1]:
                return earlier.cells[r][channel][1]
    return 0


def compose():
    """Every order's pattern, in playing order."""
    patterns = []
    for order, section in enumerate(SECTIONS):
        pattern = Pattern(order)
        fade(pattern)
        section(pattern, order)
        patterns.append(pattern)
    end_notes(patterns)
    return patterns


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = argv[1] if len(argv) > 1 else os.path.join(here, "..", "assets", "module.xm")
    by_number = [None] * len(ORDERS)
    for pattern in compose():
        by_number[ORDERS[pattern.order]] = pattern.rows()
    size = write_module(out_path, "Talix", "Brumvel's own tools", ORDERS, RESTART, CHANNELS,
                        by_number, instruments(), SPEED, TEMPO)
    print("%s: %d bytes" % (out_path, size))


if __name__ == "__main__":
    main(sys.argv)
