"""Layers written over a section's own notes: the sub under the bass, the
hall after the melody, the chip arpeggio, the bell's riff, the swing that
delays every off-beat sixteenth, and the vox's other vowel."""
from .harmony import PLAN, chord_name, chord_tones, parse_chord, root_note
from .instruments import HALL_RELEASE
from .layout import (ARP, ARPEGGIO_EFFECT, CHIP, EXTENDED, HALL, HALLS, LEAD, NOTE_DELAY, ROWS,
                     SAMPLE_OFFSET, SET_PANNING, SPEED, STEP, SUB, SUB_SYNTH, VOX)
from .xm import KEY_OFF, note

SUB_TRIM = 0.85          # every sub's level against the figures the sections give
SUB_FLOOR = "C-1"        # the sub's lowest note (33 Hz); its highest is B-1 (62 Hz)


def sub(pattern, level, rows=range(0, ROWS)):
    """The chord's bass in the octave from C-1, struck where each chord
    starts and held through it: the floor under the bass line, which the
    mix ducks under every kick."""
    previous = None
    for row in rows:
        name = chord_name(pattern.order, row)
        if name != previous:
            pattern.play(row, SUB, root_note(pattern.order, row, note(SUB_FLOOR)), SUB_SYNTH, level * SUB_TRIM)
            previous = name
    pattern.off(rows[-1] + 1, SUB)


HALL_LATE = 1            # rows: the room answers 62 ms after the note
HALL_PANS = (0x18, 0xE8)  # one voice far left, the next far right: the tails cross the stereo field
# Rows a hall note is heard after its key-off, down to -18 dB (the fadeout's
# linear fall over 65536 / HALL_RELEASE ticks, three ticks a row).
HALL_TAIL_ROWS = int(65536 * 7 / 8 / HALL_RELEASE / SPEED) + 1


def tones_at(order, row):
    """The chord's tones at a row, reaching into the next order; None past the end."""
    order, row = order + row // ROWS, row % ROWS
    return chord_tones(order, row) if order < len(PLAN) else None


def rubs_into(pitch, tones):
    """True when a note lies a semitone from a tone of a chord it is not part of."""
    tone = (pitch - 1) % 12
    return tones is not None and tone not in tones and any(min((tone - t) % 12, (t - tone) % 12) == 1
                                                           for t in tones)


def hall(pattern, notes, level, late=HALL_LATE):
    """The melody's reverberation: each note of `notes` ((row, note, rows))
    again a row late on the two hall voices in turn, held as long as the
    note and then let go, so that its tail rings on under the next note on
    the other side. A note is let go where its chord changes, and early
    enough that its tail has died before a chord it would rub a semitone
    against."""
    count = 0
    for row, pitch, length in notes:
        at = row + late
        end = min(ROWS - 1, row + length + late)
        written = chord_tones(pattern.order, row)
        end = next((r for r in range(at, end) if chord_tones(pattern.order, r) != written), end)
        moved = True
        while moved and end > at:
            moved = False
            for r in range(end + 1, end + HALL_TAIL_ROWS + 1):
                tones = tones_at(pattern.order, r)
                if tones != written and rubs_into(pitch, tones):
                    end, moved = r - HALL_TAIL_ROWS - 1, True
                    break
        if end - at < STEP or at >= ROWS:
            continue
        channel = HALLS[count % len(HALLS)]
        pattern.play(at, channel, pitch, HALL, level, HALL_PANS[count % len(HALL_PANS)])
        pattern.off(end, channel)
        count += 1


ARP_STEPS = {(0, 3, 7): 0x37, (0, 4, 7): 0x47, (0, 5, 7): 0x57, (0, 4, 7, 10): 0x4A, (0, 3, 7, 10): 0x3A,
             (0, 3, 6, 9): 0x36, (0, 5, 7, 10): 0x5A}
ARP_OCTAVE = 5


def chip(pattern, rhythm, level, rows=range(0, ROWS), octave=ARP_OCTAVE):
    """The chip arpeggio: the chord's root, third (or fourth) and fifth (or
    seventh) in turn on every tick, from a bar of sixteenths: x strikes,
    - holds, . lets go. Restruck where the chord changes."""
    sounding, previous = False, None
    for row in rows:
        slot = row // STEP
        step = rhythm[slot % len(rhythm)]
        name = chord_name(pattern.order, row)
        root, shape = parse_chord(name)
        pitch = 12 * octave + root + 1
        if row % STEP == 0 and step == ".":
            if sounding:
                pattern.put(row, ARP, KEY_OFF)
            sounding = False
            continue
        strike = row % STEP == 0 and step == "x" or (sounding and name != previous)
        if strike:
            pattern.play(row, ARP, pitch, CHIP, level)
            sounding = True
        if sounding:
            pattern.put(row, ARP, effect=ARPEGGIO_EFFECT, parameter=ARP_STEPS[shape])
        previous = name
    if sounding and rows[-1] + 1 < ROWS:
        pattern.put(rows[-1] + 1, ARP, KEY_OFF)


def riff(pattern, channel, cells, instrument, level, pan, rows=range(0, ROWS)):
    """A figure in sixteenths over each chord (`cells`: chord name to its
    notes), its notes running on across the beat: three notes over a bar of
    four beats fall on a different beat each time round."""
    count, previous = 0, None
    for row in rows:
        if row % STEP:
            continue
        name = chord_name(pattern.order, row)
        if name != previous:
            count, previous = 0, name
        names = cells[name].split()
        accent = 1.0 if count % len(names) == 0 else RIFF_SOFT
        pattern.play(row, channel, note(names[count % len(names)]), instrument, level * accent, pan)
        count += 1
    pattern.off(rows[-1] + 1, channel)


RIFF_SOFT = 0.72         # the riff's notes but the first of each turn


SWING_TICKS = 2          # of a sixteenth's six: the off-beat sixteenth falls a third late (2:1)


def swing(patterns, orders, channels, repanned=()):
    """Delay every note on an off-beat sixteenth in `orders` by SWING_TICKS
    (EDx), on `channels`, where its effect column is free: a shuffle
    without any timing effect. On `repanned` (voices that rest or hold one
    side before such a note: the stabs, the bell) a note's panning (8xx)
    moves a row ahead to make room. An echo, thrown from side to side, keeps
    its panning and its time: a delay repeats in seconds, not on the grid."""
    for pattern in patterns:
        if pattern.order not in orders:
            continue
        for row in range(STEP, ROWS, 2 * STEP):
            for channel in channels:
                cell, before = pattern.cells[row][channel], pattern.cells[row - 1][channel]
                if channel in repanned and cell[0] and cell[3] == SET_PANNING and not before[3] and not before[4]:
                    before[3], before[4] = cell[3], cell[4]
                    cell[3], cell[4] = 0, 0
                if cell[0] and not cell[3] and not cell[4]:
                    cell[3], cell[4] = EXTENDED, NOTE_DELAY | SWING_TICKS


REPEAT_ROWS = 2          # a note this soon after one on the same pitch is the hook's repeated note


def other_vowel(patterns, orders, chop):
    """Strike the second of two quick notes on one pitch that the vox sings
    on the lead's channel at the sample offset `chop` (9xx), where its vowel
    has turned: "ah-oh", the hook's cell spoken, not played twice alike. Not
    in swung orders, whose off-beat notes take their delay there."""
    for pattern in patterns:
        if pattern.order not in orders:
            continue
        last, instrument = None, 0
        for row in range(ROWS):
            cell = pattern.cells[row][LEAD]
            if not cell[0] or cell[0] == KEY_OFF:
                continue
            instrument = cell[1] or instrument
            if (instrument == VOX and last and cell[0] == last[1] and row - last[0] <= REPEAT_ROWS
                    and not cell[3] and not cell[4]):
                cell[3], cell[4] = SAMPLE_OFFSET, chop
            last = (row, cell[0])
