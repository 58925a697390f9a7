"""Writing notes into patterns: melodies, pads, stabs and the bass line."""
import math

from .harmony import chord_name, chord_voicing, parse_chord, root_note
from .instruments import DEFAULT_VOLUME
from .layout import (BASS, BASS_SYNTH, BEAT, CHANNELS, DRUM_INSTRUMENTS, KICK, KICKS, PAD, PADS, PORTA_SPEED,
                     PAD_RIGHT, ROWS, SET_PANNING, SPEED, STAB, STABS, STEP, TONE_PORTA, PORTA_DOWN, vol, vol_slide)
from .xm import KEY_OFF, note


VOICE_GAIN = 1.25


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
        equal, which costs no byte), panned by 8xx when `pan` is given. The
        voices play VOICE_GAIN over the levels the arrangement gives them:
        the balance between them is the arrangement's, the whole against the
        drums is set here."""
        if level is not None and instrument not in DRUM_INSTRUMENTS:
            level *= VOICE_GAIN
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
    Flags: ~ scoop into the note from the one before; ^ bend up into it from
    a tone below; v let it fall off at its end; ! accent; ' ghost."""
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
            elif "^" in flags:
                bend(pattern, row, channel, pitch, instrument, strength, pan)
            else:
                pattern.play(row, channel, pitch, instrument, strength, pan)
            if "v" in flags:
                fall_off(pattern, channel, row + length * STEP)
            notes.append((row, pitch, length * STEP))
            previous = pitch
            slot += length
    if previous is not None:
        pattern.off(slot * STEP, channel)
    return notes


BEND = 2                 # semitones a bent note starts under its pitch...
BEND_SPEED = 0x10        # ...held for a row, then reached over the next row's two slides (3xx)


def bend(pattern, row, channel, pitch, instrument, level, pan=None):
    """A note struck a tone low and bent up to its pitch, as a player's
    string or pitch wheel does: a row under it, then a glide."""
    pattern.play(row, channel, pitch - BEND, instrument, level, pan)
    pattern.put(row + 1, channel, pitch, 0, 0, TONE_PORTA, BEND_SPEED)


FALL_ROWS = 2            # a note falls off over its last two rows...
FALL_SPEED = 0x30        # ...three semitones a tick (2xx): down a ninth, as a player's fall


def fall_off(pattern, channel, end):
    """The note ending at row `end` slides down over its last FALL_ROWS rows."""
    for row in range(end - FALL_ROWS, end):
        pattern.put(row, channel, effect=PORTA_DOWN, parameter=FALL_SPEED)


def scoop(pattern, row, channel, source, target, level):
    """Tone portamento from the sounding note to `target`, for as many rows as it takes."""
    ticks = math.ceil(abs(target - source) * 16 / PORTA_SPEED)
    rows = math.ceil(ticks / (SPEED - 1))
    pattern.put(row, channel, target, 0, vol(min(64, level * VOICE_GAIN)), TONE_PORTA, PORTA_SPEED)
    for r in range(row + 1, row + rows):
        pattern.put(r, channel, effect=TONE_PORTA, parameter=0)


PAD_PANS = (0x80, 0x48, 0xB8)   # lowest voice centred, the middle one left, the top one right
# The levels the arrangement gives pads are a chord's on one channel; spread
# over three, each voice plays at this share of it.
PAD_SHARE = 1.1
WIDE_PANS = (0x80, 0x50, 0xB0)
# A wide pad: every voice on the left on the pad, and again on the right on
# its twin (the stab channels, free where no stab plays), whose harmonics
# beat differently: the chord fills the stereo field instead of sitting in
# the middle. Each side plays at TWIN_SHARE of the level a centred voice
# would, for the same loudness.
TWIN_LEFT, TWIN_RIGHT = 0x00, 0xFF
TWIN_SHARE = 0.5


def pads(pattern, level, rows=range(0, ROWS), swell=0, pans=PAD_PANS, octave=0, twin=False,
         sides=(TWIN_LEFT, TWIN_RIGHT)):
    """The held chord, voiced open over the three pad channels, `octave`
    octaves up, and with `twin` over the stab channels as well, wide: at each
    change of chord a voice whose note the new chord keeps holds it (a common
    tone ties over), the others move to their new notes; a wide pad's two
    sides are panned to `sides`. The first chord rises from half of `level`
    over `swell` rows."""
    left, right = sides
    sides = [(PADS, PAD, (left,) * 3), (STABS, PAD_RIGHT, (right,) * 3)] if twin else [(PADS, PAD, pans)]
    share = PAD_SHARE * (TWIN_SHARE if twin else 1.0)
    previous, held = None, [None] * len(PADS)
    for row in rows:
        name = chord_name(pattern.order, row)
        if name == previous:
            continue
        first = previous is None
        previous = name
        for voice, pitch in enumerate(chord_voicing(pattern.order, row, octave)):
            if pitch == held[voice]:
                continue
            held[voice] = pitch
            voice_level = round(level * share)
            for channels, instrument, side_pans in sides:
                channel = channels[voice]
                pattern.play(row, channel, pitch, instrument, voice_level / 2 if swell and first else voice_level,
                             side_pans[voice])
                if swell and first:
                    rise(pattern, channel, row, row + swell, voice_level - round(voice_level / 2))
    for channels, _, _ in sides:
        for channel in channels:
            pattern.off(rows[-1] + 1, channel)


def pad_voice_level(level, twin=False):
    """The volume (0..64) a pad voice plays at for a chord `level`, as pads() sets it."""
    share = PAD_SHARE * (TWIN_SHARE if twin else 1.0)
    return max(1, min(64, int(round(round(level * share) * VOICE_GAIN))))


# The trance gate: sixteenths of a bar, x open, . closed. None opens on the
# beat, which is the kick's; the open steps fall in threes and twos across it.
GATE = ".xxx.xx..xxx.x.x"
GATE_FLOOR = 0.25        # a closed step's share of the open level (12 dB down)


def gate(pattern, channels, level, rows=range(0, ROWS), rhythm=GATE):
    """Chop the chord held on `channels` into sixteenths: an open step sets
    `level` (a volume, 0..64) on its first row and slides down to the floor
    over its second, a closed one stays at the floor. The chord goes on
    sounding under the gate, so its voices move as the pads' do."""
    low = max(1, round(level * GATE_FLOOR))
    fall_per_tick = min(15, math.ceil((level - low) / (SPEED - 1)))
    for row in rows:
        if row % STEP:
            continue
        opened = rhythm[(row // STEP) % len(rhythm)] == "x"
        for channel in channels:
            pattern.cells[row][channel][2] = vol(level if opened else low)
            if opened and row + 1 < ROWS:
                pattern.cells[row + 1][channel][2] = vol_slide(-fall_per_tick)


def rise(pattern, channel, first, last, amount):
    """Raise a channel's volume by `amount` between rows `first` and `last` with
    volume-column slides of one a tick, spread evenly over the rows."""
    slides = max(1, round(amount / (SPEED - 1)))
    span = last - first - 1
    for k in range(slides):
        pattern.put(first + 1 + (k * span) // slides, channel, volume=vol_slide(1))


def stabs(pattern, rhythm, level, octave=0, pans=None):
    """Chord stabs over the three stab channels, voiced as the pads are, from
    a bar of sixteenths: x a stab, X an accented one, - holds it, . lets go.
    `pans`, when given, throw the stabs in turn across the stereo field, the
    voices fanned out a little around each position."""
    count = 0
    sounding = False
    for slot in range(ROWS // STEP):
        step = rhythm[slot % len(rhythm)]
        row = slot * STEP
        if step in "xX":
            centre = pans[count % len(pans)] if pans else 0x80
            for voice, (channel, pitch) in enumerate(zip(STABS, chord_voicing(pattern.order, row, octave))):
                pan = max(0, min(0xFF, centre + (voice - 1) * STAB_FAN))
                pattern.play(row, channel, pitch, STAB, STAB_GAIN * level * (ACCENT if step == "X" else 1.0), pan)
            count += 1
            sounding = True
        elif step == "." and sounding:
            for channel in STABS:
                pattern.off(row, channel)
            sounding = False


STAB_FAN = 0x10          # pan steps between a stab's voices
STAB_GAIN = 0.72         # the stabs' levels against the pads': a stab is short and must speak


BASS_TRIM = 0.85         # every bass line's level: the low end one part of the mix, not its bulk
BASS_FLOOR = "C-2"       # the bass's lowest root (65 Hz): under it the kick has the floor to itself


DUCK = 4                 # a bass note on a kick's row starts at a quarter of its level...
DUCK_RISE = 2            # ...and slides back up over this many rows (about 120 ms)


def bassline(pattern, rhythm, level, rows=range(0, ROWS)):
    """Bass from a bar of sixteenths: r root, o octave, f fifth, F fifth an
    octave up, - holds, . lets go. A note on a kick's row is ducked and
    slides back up, so that the kick has its first 100 ms to itself."""
    level *= BASS_TRIM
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
                    if r % STEP == 0 and rhythm[(r // STEP) % len(rhythm)] in "roFf":
                        break   # the next note sets its own level
                    if pattern.free(r, BASS):
                        pattern.put(r, BASS, volume=vol_slide(min(15, step)))
            else:
                pattern.play(row, BASS, pitch, BASS_SYNTH, level * accent)
            sounding = True
        elif step == "." and sounding:
            # a rest on a kick lets go a row early: the release is over when the kick strikes
            kicked = pattern.cells[row][KICKS][1] == KICK and pattern.free(row - 1, BASS)
            pattern.off(row - 1 if kicked else row, BASS)
            sounding = False
    if sounding and rows[-1] + 1 < ROWS:
        pattern.off(rows[-1] + 1, BASS)
