"""Drums, volume shaping and echoes written into patterns."""
import math

from .harmony import chord_name
from .instruments import HAT_PAN, RIDE_PAN
from .layout import (BELL, CLAP, CRASH, CYMBALS, EXTRA, HAT, HATS, KICK, KICKS, LEAD, LEAD_SYNTH, ROWS, SET_PANNING, SNARE, SNARES, SPEED, TOM, vol, vol_slide)
from .writing import DUCK_RISE, rise
from .xm import KEY_OFF, note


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
