"""The break, the last chorus and the final hit."""
from .arrangement import ECHO_PANS
from .effects import crescendo, drums, echo, echo_throw, fall, pump, reverse_swell, rubs, sounding
from .harmony import chord_voicing
from .layout import (BAR, BASS, BASS_SYNTH, BELL, BRIGHT_LEAD, CHORDS, CYMBALS, EXTRA, FLUTE, HATS, LEAD, LEAD_SYNTH, PAD_FIRST, ROWS, SHAPES, SNARES, STEP, WIDE_LEFT, WIDE_RIGHT)
from .melodies import (BREAK_CALL, COUNTER_HOOK, HOOK, LAST_HOOK, RISER, RUN, RUN_ROW, STOP_ROW, TWIST)
from .writing import bassline, line, pads, stabs
from .xm import note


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
