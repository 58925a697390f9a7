"""The climax in F sharp minor, the final hit and the coda."""
from .arrangement import DOTTED, ECHO_PANS, HALL_SHARE
from .effects import drums, echo, fall, rubs, sounding
from .harmony import chord_voicing
from .layers import chip, hall, sub
from .layout import (AIRY, BAR, BASS, BASS_SYNTH, BEAT, BELL, CLIMAX_START, COUNTER_LINE, CYMBALS, ECHO,
                     ECHO_LEAD, EXTENDED, EXTRA, HALF_BAR, HIT, HOOK_ORDERS, KICKS, LEAD, NOTE_DELAY, OUTRO_START,
                     PADS, ROWS, STABS, STEP, SUB, SUB_SYNTH, VOX, WIDE_RIGHT, vol)
from .melodies import CLIMAX_SHIFT, CODA, CODA_END, CODA_HELD_TO, CODA_SLOWING, COUNTER, HOOK, PEAK
from .writing import GATE, VOICE_GAIN, WIDE_PANS, bassline, gate, line, pad_voice_level, pads
from .xm import KEY_OFF, note

CLIMAX_KICK_LEVELS = (0.9, 0.86)   # the peak's kick a touch lighter: its band is the densest
CLIMAX_LEAD = 43         # the vox, one more for each order: it rises to the end
TOP_LIFT = 2             # the lead rises by one an order up to this: the top is loud by its band
CLIMAX_ECHO = 15
CLIMAX_BASS = 44
COUNTER_LEVEL = 34       # the dark middle's line under the hook, on the airy lead
COUNTER_PAN = 0x40
ARPEGGIO_LEVEL = 21      # the bell's sparkle at the peak
ARPEGGIO = (0, 1, 2, 0, 1, 2, 3, 2)   # voicing notes a half bar, three-three-two
ARPEGGIO_PAN = 0xC8
ARPEGGIO_OCTAVE = 0
BACKBEAT_GAP = 0.45
GATED_PADS = (20, 22)    # the gated pad's chord level at the peak
GATED_SIDES = (0x28, 0xD8)
CLIMAX_PADS = 14
# The climax's two halves: the hook's call and answer in F sharp minor (with
# the counter-melody and the tambourine), then its second half developed at
# the peak (the trance gate, the ride, the bell's sparkle, toms off the beat).
CLIMAX_KICK = "k.......k.......k.......k.......", "k.......k.......k.......k...k..."
CLIMAX_SNARE = "........p.....r.........p....r..", "........P.....r.........P...r.r."
CLIMAX_HATS = "..h.g.h...h.g.h.", "..g.o...g.g.o..."
TAMBOURINE = "......j...j....."
CLIMAX_RIDE = "R.......u......."
CLIMAX_TOMS = "....T.......t..."
CLIMAX_BASS_LINES = ("o-.r..r-o-.r..r-", ".oro.oro.oro.oFo")
FINAL_KICK_END = "k.......k.......q.....q.....q..."
FINAL_SNARE_END = "........P.....r.s.....s.....P.P."


def arpeggio(pattern, channel, level, rows, echo_channel, echo_instrument):
    """The chords broken into sixteenths on the bell, in the open voicing's
    register, under the lead: a new layer for the last chorus. The first note of each
    group of three (and of the closing two) is accented, the one on the
    backbeat left under the clap. A chord tone a semitone from the lead's
    note or from its echo gives way to the next one up the shape."""
    lead, repeat = sounding(pattern, LEAD), sounding(pattern, echo_channel, echo_instrument)
    melody = list(zip(lead, repeat))
    previous = None
    for row in rows:
        if row % STEP:
            continue
        low, middle, top = chord_voicing(pattern.order, row, ARPEGGIO_OCTAVE)
        notes = sorted((low, middle, top, low + 12))
        slot = (row // STEP) % len(ARPEGGIO)
        pick = ARPEGGIO[slot]
        shape = [notes[(pick + step) % len(notes)] for step in range(len(notes))]
        clear = [c for c in shape if not any(rubs(c, other) for r in (row, row + 1) for other in melody[r])]
        choice = shape[-1] if not clear else clear[0]
        if clear and choice != shape[0] and choice == previous:
            # a stand-in that only repeats the note before would stall the figure:
            # the nearest other clear tone to the one the figure wanted
            choice = min((c for c in clear if c != previous), key=lambda c: abs(c - shape[0]), default=choice)
        accent = 1.0 if slot in (0, 3, 6) else 0.75
        if row % HALF_BAR == BEAT:
            accent *= BACKBEAT_GAP
        pattern.play(row, channel, choice, BELL, level * accent, ARPEGGIO_PAN)
        previous = choice


TOM_ROOM = 3             # rows a tom needs before the next kick on its channel cuts it


def off_beat_toms(pattern, rows):
    """CLIMAX_TOMS on the kick's channel, where no kick follows too soon."""
    for row in rows:
        ch = CLIMAX_TOMS[row % len(CLIMAX_TOMS)]
        if ch != "." and all(pattern.free(r, KICKS) for r in range(row, min(ROWS, row + TOM_ROOM + 1))):
            drums(pattern, ch, 0.5, start=row)


def climax(pattern, order):
    """Orders 21-24, F sharp minor, a major third over the song's key, on
    the vox: the hook's call and answer, the dark middle's line against
    them as a counter-melody on the airy lead; then its second half developed at the peak, the
    loudest and densest orders of the song: the pads chopped by a trance
    gate, the ride, the chip, the bell breaking the chords into sixteenths,
    toms on the off-beats; a fill in threes into the last chord."""
    index = order - CLIMAX_START
    peak, second = index // 2, index % 2
    last = index == HOOK_ORDERS - 1
    if not second:
        drums(pattern, "c")
    end = FINAL_KICK_END if last else CLIMAX_KICK[second]
    drums(pattern, CLIMAX_KICK[0] + end, CLIMAX_KICK_LEVELS[peak])
    snare = CLIMAX_SNARE[peak]
    drums(pattern, snare + (FINAL_SNARE_END if last else snare))
    if last:
        drums(pattern, "..T.t...m.l.....", 0.8, start=48, channel=CYMBALS)
    drums(pattern, CLIMAX_HATS[peak] * 4, 1.0)
    if peak:
        drums(pattern, CLIMAX_RIDE * (3 if last else 4), 1.05)
        off_beat_toms(pattern, range(0, BAR + 16 if last else ROWS))
    else:
        drums(pattern, TAMBOURINE * 4, 1.2)
        line(pattern, COUNTER_LINE, [COUNTER[second]], AIRY, COUNTER_LEVEL, pan=COUNTER_PAN)
    bassline(pattern, CLIMAX_BASS_LINES[peak], CLIMAX_BASS - 6 * peak)
    sub(pattern, 17)
    if peak:
        level = GATED_PADS[second]
        pads(pattern, level, twin=True, sides=GATED_SIDES)
        gate(pattern, PADS + STABS, pad_voice_level(level, twin=True),
             rhythm=GATE + (GATE[:HALF_BAR // 2] + "." * (HALF_BAR // 2) if last else GATE))
        chip(pattern, "x-x-x-x-x-x-x-x-", 15, rows=range(0, 48 if last else ROWS))
    else:
        pads(pattern, CLIMAX_PADS, twin=True)
    tune = [PEAK[second]] if peak else [HOOK[second]]
    level = CLIMAX_LEAD + min(index, TOP_LIFT)
    notes = line(pattern, LEAD, tune, VOX, level, shift=0 if peak else CLIMAX_SHIFT)
    echo(pattern, notes, ECHO, CLIMAX_ECHO, ECHO_PANS, delay=DOTTED, last=48 if last else ROWS, widest=2)
    hall(pattern, notes, level * HALL_SHARE)
    if peak:
        arpeggio(pattern, EXTRA, ARPEGGIO_LEVEL, range(0, ROWS), ECHO, ECHO_LEAD)


CHORD_LEVEL = 14         # the wide pad's chord under the coda
HIT_LEVEL = 13           # each of the six voices of the last hit
FINAL_ROOT = CODA_END[:-1]   # the last chord's root, for the final hit's bass, sub and bell
CODA_LEAD, CODA_BELL = 56, 26
BAND_STOPS = 56          # row of order 25: the band stops a beat before the final hit
SLOWING_TOMS = ((42, "T"), (46, "t"), (51, "m"))   # toms slowing with the lead


def slowing(pattern, channel, notes, instrument, level, shift=0):
    """Notes at (row, ticks late, name), each struck its ticks into its row
    (EDx): a written slowing down without touching the speed. Returns them
    as (row, note, rows) up to the next one."""
    out = []
    for k, (row, late, name) in enumerate(notes):
        pitch = note(name) + shift
        if pattern.cells[row][channel][0] == KEY_OFF:   # the phrase before let go where this one starts
            pattern.cells[row][channel][0] = 0
        level_byte = vol(min(64, level * VOICE_GAIN))
        if late:
            pattern.put(row, channel, pitch, instrument, level_byte, EXTENDED, NOTE_DELAY | late)
        else:
            pattern.put(row, channel, pitch, instrument, level_byte)
        following = notes[k + 1][0] if k + 1 < len(notes) else CODA_HELD_TO
        out.append((row, pitch, following - row))
    pattern.off(CODA_HELD_TO, channel)
    return out


def outro(pattern, order):
    """Orders 25-26: the last chord, F sharp minor, struck by the whole band
    on order 25 row 0 and held at full level for a bar under the lead's
    closing phrase up the tonic chord; then over D and C#7 the lead and the
    toms slow down, each note later than the grid would place it, the band
    stops a beat before the end and the lead's C#7 hangs over the silence;
    the final hit on order 26 row 0: F sharp minor on six voices, the
    lead's F sharp and the bell's, the sub's, kick, clap and crash, dying
    away by its own decay. The lead and the bass fall away under it; every
    voice is silent by order 26 row 50."""
    if order == OUTRO_START:
        drums(pattern, "k", 0.75)
        drums(pattern, "P", 0.7)
        drums(pattern, "c")
        drums(pattern, "k...............", 0.6, start=BAR)
        drums(pattern, "p...............", 0.6, start=BAR)
        for row, tom in SLOWING_TOMS:
            drums(pattern, tom, 0.8, start=row)
        band = range(0, BAND_STOPS)
        bassline(pattern, "r-------r-------", 40, rows=band)
        pads(pattern, CHORD_LEVEL, twin=True, rows=band)
        sub(pattern, 21, rows=band)
        notes = line(pattern, LEAD, [CODA], VOX, CODA_LEAD)
        notes += slowing(pattern, LEAD, CODA_SLOWING, VOX, CODA_LEAD)
        line(pattern, EXTRA, [CODA], BELL, CODA_BELL, shift=-12, pan=WIDE_RIGHT)
        slowing(pattern, EXTRA, CODA_SLOWING, BELL, CODA_BELL, shift=-12)
        echo(pattern, notes, ECHO, 16, ECHO_PANS, last=BAND_STOPS)
        hall(pattern, notes, 22)
        return
    drums(pattern, "k", 0.7)
    drums(pattern, "P", 0.6)
    drums(pattern, "c")
    pattern.play(0, BASS, note(FINAL_ROOT + "2"), BASS_SYNTH, 40)
    fall(pattern, BASS, 2, LET_GO, 48)
    pattern.off(LET_GO + 2, BASS)
    for octave, channels in ((0, PADS), (1, STABS)):
        for channel, pitch, pan in zip(channels, chord_voicing(order, 0, octave), WIDE_PANS):
            pattern.play(0, channel, pitch, HIT, HIT_LEVEL, pan)
    pattern.play(0, SUB, note(FINAL_ROOT + "1"), SUB_SYNTH, 32)
    fall(pattern, SUB, 2, LET_GO, 40)
    pattern.off(LET_GO + 2, SUB)
    pattern.play(0, EXTRA, note(FINAL_ROOT + "5"), HIT, HIT_LEVEL, 0xC0)
    pattern.play(0, LEAD, note(CODA_END), VOX, CODA_LEAD)
    fall(pattern, LEAD, 1, LET_GO, 64)
    pattern.off(LET_GO + 2, LEAD)


LET_GO = 36              # row of order 26 by which the lead and the bass have fallen silent under the hit
