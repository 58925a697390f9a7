"""Drums, volume shaping and echoes written into patterns."""
import math

from .drums import REVERSE_ROWS
from .harmony import chord_name
from .instruments import RIDE_PAN
from .layout import (BELL, CLAP, CRASH, CYMBALS, EXTRA, HAT, HATS, KICK, KICKS, KICK_BODY, KICK_LAYER, LEAD,
                     ECHO_LEAD, OFFSET_FRAMES, OPEN_HAT, REVERSE_CRASH, RIDE, RIDE_CYMBAL, ROWS, ROW_SECONDS, BEAT,
                     SAMPLE_OFFSET, SET_PANNING, SHAKER, SNARE, SNARES, SPEED, TAMBOURINE, TOM, vol, vol_slide)
from .xm import KEY_OFF, note


DRUM_SOUNDS = {  # character: (channel, instrument, note, volume)
    "k": (KICKS, KICK, "C-4", 64), "b": (KICKS, KICK, "C-4", 64), "q": (KICKS, KICK, "C-4", 46),
    "T": (KICKS, TOM, "C-5", 34), "t": (KICKS, TOM, "G-4", 36), "m": (KICKS, TOM, "D-4", 38),
    "l": (KICKS, TOM, "A-3", 40), "f": (KICKS, TOM, "F-3", 42),
    "s": (SNARES, SNARE, "C-4", 62), "S": (SNARES, SNARE, "C-4", 56), "r": (SNARES, SNARE, "C-4", 20),
    "p": (SNARES, CLAP, "C-4", 58), "P": (SNARES, CLAP, "C-4", 64),
    "h": (HATS, HAT, "C-4", 58), "g": (HATS, HAT, "C-4", 38),
    "o": (HATS, OPEN_HAT, "C-4", 50), "O": (RIDE, OPEN_HAT, "C-4", 34),
    "c": (CYMBALS, CRASH, "C-4", 44), "X": (CYMBALS, CRASH, "C-4", 40), "C": (CYMBALS, CRASH, "C-4", 40),
    "R": (RIDE, RIDE_CYMBAL, "C-4", 34), "u": (RIDE, RIDE_CYMBAL, "C-4", 20),
    "z": (RIDE, SHAKER, "C-4", 30), "j": (RIDE, TAMBOURINE, "C-4", 30),
}
# Toms spread from right (high) to left (floor) as a drummer sees them; open
# hats across from the closed ones in the break ("O"), where they ring on the
# ride's channel instead of being choked by the next closed hat.
DRUM_PANS = {"T": 0xD0, "t": 0xB0, "m": 0x80, "l": 0x50, "f": 0x30, "O": 0xC8, "X": RIDE_PAN, "C": RIDE_PAN}


# The kick's body struck again on its own channel at this share of the kick's
# level: the body sums to 1.75 times what one channel plays, as much weight as
# the mix's headroom allows.
KICK_BODY_SHARE = 1.0


# A player's touch on the hats and ghost notes: each hit's volume scaled by
# one of these, picked by its place in the song, so that a repeated figure
# never plays two hits alike (up to 2 dB apart), yet the module is the same
# every time it is built.
TOUCH = (1.0, 0.84, 0.93, 0.8, 0.97, 0.87, 0.9, 0.82, 1.0, 0.86, 0.95, 0.79, 0.92, 0.85, 0.98, 0.83, 0.89)
TOUCHED = "hgr"          # closed hats and ghost snares


def touch(order, row):
    """The touch for a hit at a row of an order."""
    return TOUCH[(order * ROWS + row) * 7 % len(TOUCH)]


def drums(pattern, text, strength=1.0, start=0, channel=None):
    """Drums from a string of drum characters, one a row ('.' for none; spaces are
    ignored), on their own channels or all on `channel`. Every hit rings for
    as long as its sample lasts, unless the next hit on its channel takes
    over: a closed hat chokes the open one, as on a real hi-hat. Hats and
    ghost notes are played with a touch that varies."""
    text = "".join(text.split())
    for offset, ch in enumerate(text):
        row = start + offset
        if ch == ".":
            continue
        home, instrument, name, volume = DRUM_SOUNDS[ch]
        if ch in TOUCHED:
            volume *= touch(pattern.order, row)
        where = home if channel is None else channel
        pattern.play(row, where, note(name), instrument, volume * strength, DRUM_PANS.get(ch))
        if instrument == KICK:
            pattern.play(row, KICK_BODY, note(name), KICK_LAYER, volume * strength * KICK_BODY_SHARE)


def crescendo(pattern, channel, rows, start, end, accent=1.0):
    """Rewrite the volumes of the notes on `rows` to rise from `start` to `end`
    on a curve (each note the same ratio over the one before: a rise the ear
    hears as even, slow at first and rushing at the end), the notes on a beat
    `accent` times louder."""
    rows = [r for r in rows if pattern.cells[r][channel][0] not in (0, KEY_OFF)]
    for i, row in enumerate(rows):
        level = max(1, start) * (end / max(1, start)) ** (i / max(1, len(rows) - 1))
        pattern.cells[row][channel][2] = vol(min(64, level * (accent if row % BEAT == 0 else 1.0)))


def echo_throw(pattern, notes, delay, level, pans, channel=EXTRA, instrument=BELL, fade=0.6, spacing=0):
    """Repeats of the last notes of a phrase `delay` rows later, each a further
    `spacing` rows on, fading and alternating sides: a delay throw onto a
    voice of its own."""
    for i, (row, pitch, _) in enumerate(notes):
        at = row + delay + i * spacing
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


def echo(pattern, notes, channel, level, pans, instrument=ECHO_LEAD, delay=ECHO_ROWS, first=0, last=ROWS, widest=1):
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


def reverse_swell(pattern, channel, first, last, peak, pan=None):
    """A cymbal played backwards at `peak`, rising into row `last`: the
    reversed crash, entering part way through its rise (by 9xx) when fewer
    than REVERSE_ROWS rows lead up to `last`, and at most REVERSE_ROWS rows
    early otherwise."""
    first = max(first, last - REVERSE_ROWS)
    skipped = REVERSE_ROWS - (last - first)
    offset = round(skipped * ROW_SECONDS * REVERSE_RATE / OFFSET_FRAMES)
    pattern.put(first, channel, note("C-4"), REVERSE_CRASH, vol(peak), SAMPLE_OFFSET if offset else None, offset)
    if pan is not None and pattern.free(first + 1, channel):
        pattern.put(first + 1, channel, effect=SET_PANNING, parameter=pan)


REVERSE_RATE = 32000     # Hz the crash was rendered at
