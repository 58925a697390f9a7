#!/usr/bin/env python3
"""Plays the module's pattern data row by row, as FT2 would, to find which
pitched notes sound when, and checks them against the generator's chord plan:

- on beat rows (multiples of 8) no sounding note is a flat ninth or a tritone
  above the lowest sounding note, but for a few passing tones (at most 3 %);
- no note is still sounding where the chord it was written under has changed,
  but a pad voice (on either side of a wide pad) holding a note the new
  chord has too (a common tone, tied over);
- no note's release (its fadeout after a key-off, down to -18 dB) rings on
  into a new chord a semitone from one of its tones: a tail that rubs;
- no two voices hold notes a semitone apart (or a semitone and octaves) for
  a beat or longer: a passing rub is a melody's, a held one is sour;
- the melody's strong-beat notes (rows that are multiples of 16) are chord tones.

A note sounds from its trigger until a key-off, a new note, a note cut or a
volume of 0; after a key-off it rings on for its instrument's release. Written notes are taken as sounding pitches: the generator tunes
every pitched instrument so. Arpeggios (0xy) sound all three of their notes;
slides (1xx, 2xx, 3xx) move the pitch tick by tick.

Usage: check_harmony.py MODULE.xm
"""
import os
import sys

sys.dont_write_bytecode = True   # importing the generator must leave no cache in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

from music import harmony as plan  # noqa: E402
from music import layout  # noqa: E402
import xm_reader  # noqa: E402

BEAT_ROWS = 8
STRONG_BEAT_ROWS = 16
CLASHES = {1, 6}              # semitones above the lowest note: flat ninth, tritone
RUB = 1                       # semitones between a tail and a tone of the chord it rings into
FADEOUT_FULL = 65536          # an instrument's fadeout counts down from this, by its fadeout a tick
AUDIBLE = 1 / 8               # a release is heard as a tail down to -18 dB
SPEED_TICKS = 3
MOST_PASSING = 0.03           # share of beat rows that may hold a clash
SEMITONE_UNITS = 16           # slide parameter units per semitone (linear frequency table)
ARPEGGIO, PORTA_UP, PORTA_DOWN, TONE_PORTA = 0x0, 0x1, 0x2, 0x3
PORTA_VOLUME_SLIDE, VOLUME_SLIDE, SET_VOLUME, EXTENDED, KEY_OFF_EFFECT = 0x5, 0xA, 0xC, 0xE, 0x14
VIBRATO_VOLUME_SLIDE = 0x6
# a wide pad holds its common tones on both sides
TIED_INSTRUMENTS = (layout.PAD, layout.PAD_RIGHT)
HELD_RUB_ROWS = 8             # rows two voices may hold a semitone apart before it is heard as sour


class Voice:
    """What one channel is playing."""

    def __init__(self):
        self.pitch = None          # semitones, fractional while sliding
        self.target = None         # tone portamento goal
        self.porta_speed = 0
        self.volume = 0
        self.instrument = 0
        self.written_at = None     # (order, row) of the note's trigger or glide
        self.arpeggio = (0,)
        self.tail = None           # (pitch, written at, rows of release left, keyed off at) after a key-off

    def sounding(self):
        """True while a pitched note is audible."""
        return self.pitch is not None and self.volume > 0 and self.instrument not in layout.DRUM_INSTRUMENTS

    def pitches(self):
        """The pitches heard this row, all three for an arpeggio."""
        base = int(round(self.pitch))
        return [base + step for step in self.arpeggio]


def volume_column_slide(voice, volume, ticks):
    """Volume-column slides and fine slides."""
    kind, amount = volume >> 4, volume & 0xF
    if kind == 0x6:
        voice.volume -= amount * ticks
    elif kind == 0x7:
        voice.volume += amount * ticks
    elif kind == 0x8:
        voice.volume -= amount
    elif kind == 0x9:
        voice.volume += amount
    voice.volume = max(0, min(64, voice.volume))


def start_row(voice, cell, where, module):
    """Apply a row's triggers, key-offs and volume settings: what sounds at its first tick."""
    note, instrument, volume, effect, parameter = cell
    gliding = effect in (TONE_PORTA, PORTA_VOLUME_SLIDE) or volume >> 4 == 0xF
    if instrument and note != xm_reader.KEY_OFF:
        voice.instrument = instrument
        voice.volume = module.instruments[instrument - 1]["volume"]
    if note == xm_reader.KEY_OFF or (effect == KEY_OFF_EFFECT):
        if voice.sounding():
            voice.tail = (voice.pitch, voice.written_at, release_rows(module.instruments[voice.instrument - 1]), where)
        voice.pitch = None
    elif note:
        voice.tail = None
        if gliding and voice.pitch is not None:
            voice.target = note
        else:
            voice.pitch, voice.target = float(note), None
        voice.written_at = where
    if 0x10 <= volume <= 0x50:
        voice.volume = volume - 0x10
    if effect == SET_VOLUME:
        voice.volume = min(64, parameter)
    if effect == EXTENDED and parameter >> 4 == 0xC and parameter & 0xF == 0:
        voice.volume = 0
    voice.arpeggio = (0, parameter >> 4, parameter & 0xF) if effect == ARPEGGIO and parameter else (0,)


def release_rows(instrument):
    """Whole rows after its key-off's row that a note of `instrument` is
    still heard: none without a volume envelope (a key-off cuts it), its
    fadeout to AUDIBLE with one. A release that has gone within the key-off's
    own row is the note's end, not a tail."""
    if not instrument["volume_envelope"]:
        return 0
    if not instrument["fadeout"]:
        return xm_reader.ROWS_IN_A_PATTERN
    ticks = FADEOUT_FULL * (1 - AUDIBLE) / instrument["fadeout"]
    return int(ticks // SPEED_TICKS)


def rubs_into(pitch, chord):
    """True when a note lies a semitone from a tone of a chord it is not part of."""
    tone = (int(round(pitch)) - 1) % 12          # XM note 1 is C-0
    return tone not in chord and any(min((tone - c) % 12, (c - tone) % 12) == RUB for c in chord)


def rest_of_row(voice, cell, speed):
    """Apply slides over the row's remaining ticks."""
    _, _, volume, effect, parameter = cell
    ticks = speed - 1
    volume_column_slide(voice, volume, ticks)
    if effect in (VOLUME_SLIDE, PORTA_VOLUME_SLIDE, VIBRATO_VOLUME_SLIDE) and parameter:
        up, down = parameter >> 4, parameter & 0xF
        voice.volume = max(0, min(64, voice.volume + (up if up else -down) * ticks))
    if effect == EXTENDED and parameter >> 4 == 0xC and 0 < parameter & 0xF < speed:
        voice.volume = 0
    if voice.pitch is None:
        return
    if effect == PORTA_UP:
        voice.pitch += parameter * ticks / SEMITONE_UNITS
    elif effect == PORTA_DOWN:
        voice.pitch -= parameter * ticks / SEMITONE_UNITS
    if effect == TONE_PORTA or volume >> 4 == 0xF:
        speed_units = parameter if effect == TONE_PORTA else (volume & 0xF) << 4
        voice.porta_speed = speed_units or voice.porta_speed
        if voice.target is not None:
            step = voice.porta_speed * ticks / SEMITONE_UNITS
            distance = voice.target - voice.pitch
            voice.pitch = voice.target if abs(distance) <= step else voice.pitch + step * (1 if distance > 0 else -1)


def rows_between(start, end):
    """Rows from (order, row) `start` to `end`, in playing order."""
    return (end[0] - start[0]) * xm_reader.ROWS_IN_A_PATTERN + end[1] - start[1]


def check(module):
    """Every finding, and the counts to judge them by."""
    voices = [Voice() for _ in range(module.channels)]
    spans = {}
    previous_chord, span_id = None, 0
    beat_rows = clash_rows = strong = off_chord = melody_rows = melody_on_chord = 0
    crossings, clashes, strong_misses, tails, held_rubs = [], [], [], [], []
    rubbing = {}                  # (channel, channel): (order, row) where their notes began to rub
    for order, row, cells in module.cells_in_play_order():
        chord = plan.chord_name(order, row)
        if chord != previous_chord:
            span_id += 1
            previous_chord = chord
        spans[(order, row)] = span_id
        for voice, cell in zip(voices, cells):
            start_row(voice, cell, (order, row), module)
        sounding = [(channel, voice) for channel, voice in enumerate(voices) if voice.sounding()]
        tones = plan.chord_tones(order, row)
        for channel, voice in sounding:
            common = voice.instrument in TIED_INSTRUMENTS and (int(round(voice.pitch)) - 1) % 12 in tones
            if spans[voice.written_at] != span_id and not common:
                crossings.append((order, row, channel + 1, voice.written_at))
        for channel, voice in enumerate(voices):
            if voice.tail is None:
                continue
            pitch, written, left, keyed_off = voice.tail
            if keyed_off == (order, row):
                continue
            if left <= 0:
                voice.tail = None
            elif spans[written] != span_id and rubs_into(pitch, tones):
                tails.append((order, row, channel + 1, written))
            if voice.tail is not None:
                voice.tail = (pitch, written, left - 1, keyed_off)
        now = {}
        for (a, first), (b, second) in ((x, y) for x in sounding for y in sounding if x[0] < y[0]):
            apart = abs(int(round(first.pitch)) - int(round(second.pitch))) % 12
            if apart in (1, 11):
                now[(a, b)] = rubbing.get((a, b), (order, row))
        for pair, since in now.items():
            if since not in (None, "told") and rows_between(since, (order, row)) >= HELD_RUB_ROWS:
                held_rubs.append((since, pair[0] + 1, pair[1] + 1))
                now[pair] = "told"
        rubbing = now
        heard = sorted(p for _, voice in sounding for p in voice.pitches())
        if row % BEAT_ROWS == 0 and len(heard) > 1:
            beat_rows += 1
            bad = sorted({p for p in heard[1:] if (p - heard[0]) % 12 in CLASHES})
            if bad:
                clash_rows += 1
                clashes.append((order, row, heard[0], bad))
        lead = voices[layout.LEAD]
        if lead.sounding():
            tones = plan.chord_tones(order, row)
            melody_rows += 1
            on_chord = (int(round(lead.pitch)) - 1) % 12 in tones   # XM note 1 is C-0
            melody_on_chord += on_chord
            if row % STRONG_BEAT_ROWS == 0:
                strong += 1
                if not on_chord:
                    off_chord += 1
                    strong_misses.append((order, row, int(round(lead.pitch)), plan.chord_name(order, row)))
        for voice, cell in zip(voices, cells):
            rest_of_row(voice, cell, module.speed)
    return dict(beat_rows=beat_rows, clash_rows=clash_rows, clashes=clashes, crossings=crossings, tails=tails,
                held_rubs=held_rubs,
                strong=strong, off_chord=off_chord, strong_misses=strong_misses,
                melody_rows=melody_rows, melody_on_chord=melody_on_chord)


def main(argv):
    found = check(xm_reader.load(argv[1]))
    share = found["clash_rows"] / max(1, found["beat_rows"])
    print("beat rows with a flat ninth or tritone above the lowest note: %d of %d (%.1f %%)"
          % (found["clash_rows"], found["beat_rows"], 100 * share))
    for order, row, low, bad in found["clashes"]:
        print("  order %d row %d: lowest %d, clashing %s" % (order, row, low, bad))
    print("notes sounding across a chord change: %d" % len(found["crossings"]))
    for order, row, channel, written in found["crossings"][:20]:
        print("  order %d row %d channel %d: written at order %d row %d" % ((order, row, channel) + written))
    print("releases ringing into a chord a semitone away: %d" % len(found["tails"]))
    for order, row, channel, written in found["tails"][:20]:
        print("  order %d row %d channel %d: written at order %d row %d" % ((order, row, channel) + written))
    print("notes held a semitone apart for a beat or longer: %d" % len(found["held_rubs"]))
    for (order, row), low, high in found["held_rubs"]:
        print("  from order %d row %d: channels %d and %d" % (order, row, low, high))
    print("melody strong-beat notes off the chord: %d of %d" % (found["off_chord"], found["strong"]))
    for order, row, pitch, chord in found["strong_misses"]:
        print("  order %d row %d: note %d over %s" % (order, row, pitch, chord))
    print("melody on chord tones: %.0f %% of its sounding rows"
          % (100 * found["melody_on_chord"] / max(1, found["melody_rows"])))
    ok = (share <= MOST_PASSING and not found["crossings"] and not found["tails"] and not found["off_chord"]
          and not found["held_rubs"])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
