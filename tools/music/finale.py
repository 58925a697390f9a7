"""The break, the last chorus, the final hit and the coda."""
from .arrangement import ECHO_PANS
from .effects import crescendo, drums, echo, echo_throw, fall, reverse_swell, rubs, sounding
from .harmony import chord_voicing
from .layout import (BAR, BASS, BASS_SYNTH, BELL, BRIGHT_LEAD, CYMBALS, ECHO, EXTRA, FLUTE, HATS, LEAD,
                     LEAD_SYNTH, PAD, PADS, ROWS, SNARES, STABS, STEP, WIDE_LEFT, WIDE_RIGHT)
from .melodies import BREAK_CALL, CODA, COUNTER_HOOK, HOOK, LAST_HOOK, PAYOFF, RISER, RUN, RUN_ROW, STOP_ROW
from .writing import WIDE_PANS, bassline, line, pads, stabs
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
        drums(pattern, "h.g.....h.g.h.h.h.g.....h.g.h.h." "h.g.....h.g.h.h.h.g.h.h.h.h.h.h.")
        drums(pattern, "....O...........O..............." "....O...........................")
        bassline(pattern, "r-.r-.o.r-.rF-o.", 56, rows=range(0, BAR))
        bassline(pattern, "r-.r-.o.r-.ro-F-", 56, rows=range(BAR, ROWS))
        notes = line(pattern, LEAD, BREAK_CALL, LEAD_SYNTH, 46)
        echo(pattern, notes, ECHO, 20, ECHO_PANS)
        pads(pattern, 26, rows=range(BAR, ROWS), swell=BAR, pans=WIDE_PANS)
        return
    drums(pattern, "k.......k.......k.......k......." "k...k...k...k...k...............", 0.9)
    drums(pattern, "p.......p.......p...p...p...p..." "p...p...p.p.p.p.p.......S.S.S.S.")
    crescendo(pattern, SNARES, range(0, STOP_ROW), 20, 50)
    crescendo(pattern, SNARES, range(RUN_ROW, ROWS), 26, 52)
    drums(pattern, "h.h.h.h.h.h.h.h.h.h.h.h.h.h.h.h." "h.h.h.h.h.h.h.h.................", 0.7)
    drums(pattern, "c", start=STOP_ROW)
    bassline(pattern, "r-r-r-r-r-r-r-r-", 54, rows=range(0, STOP_ROW + 2))
    stabs(pattern, "x.x.x.x.x.x.x.x.x.x.x.x.X.......", 26, pans=(WIDE_LEFT, WIDE_RIGHT))
    for channel in STABS:
        crescendo(pattern, channel, range(0, STOP_ROW), 14, 32)
    # The pads swell up to the hit and the B major chord is left hanging
    # through the break, falling away.
    pads(pattern, 24, swell=BAR, pans=WIDE_PANS)
    for channel in PADS:
        fall(pattern, channel, STOP_ROW + 4, ROWS, 20)
    line(pattern, LEAD, RUN, BRIGHT_LEAD, 42, start=RUN_ROW // STEP)
    line(pattern, LEAD, RISER, LEAD_SYNTH, 50)
    # The lead holds its B through the break and lets it fall, while a
    # reversed cymbal rises on the hats' channel into the downbeat.
    fall(pattern, LEAD, STOP_ROW + 2, RUN_ROW, 28)
    reverse_swell(pattern, HATS, STOP_ROW + 2, ROWS, 40, 0xA8)


FINALE_KICK = 1.0
FINALE_SNARES = ["........p.....r.........p....r..", "..r.....p...r.r...r.....p...r..."]
FINALE_HATS = "g.h.g.h.g.h.g.h."
# The first half shakes a tambourine on the backbeat's off-beats; the repeat
# rides the ride cymbal on every beat on a channel of its own, so that each
# hit rings on under the next, over the sixteenth hats, which go on.
FINALE_TAMBOURINE = "......j.......j."
FINALE_RIDE = "R.......R......."
FINALE_STABS = "..x...x...x...x."
ARPEGGIO = (0, 1, 2, 0, 1, 2, 3, 2)   # voicing notes a half bar, three-three-two like the hook
ARPEGGIO_PAN = 0x50


def arpeggio(pattern, channel, level, rows, echo_channel, echo_instrument):
    """The chords broken into sixteenths on the bell, an octave above the
    open voicing: a new layer for the last chorus. The first note of each
    group of three (and of the closing two) is accented. A chord tone a
    semitone from the lead's note or from its echo gives way to the next
    one up the shape."""
    lead, repeat = sounding(pattern, LEAD), sounding(pattern, echo_channel, echo_instrument)
    melody = list(zip(lead, repeat))
    previous = None
    for row in rows:
        if row % STEP:
            continue
        low, middle, top = chord_voicing(pattern.order, row, 1)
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
        pattern.play(row, channel, choice, BELL, level * accent, ARPEGGIO_PAN)
        previous = choice


def climax(pattern, order):
    """Orders 21-24: the chorus a tone higher and bigger, on the bright lead:
    a clap on the backbeat, rolling bass, wide pads, the chords broken into
    sixteenths on the bell far left, sixteenth hats and a tambourine, the
    lead's echo thrown from side to side. The repeat trades the tambourine
    for the ride on every beat and the arpeggio for a counter-riff of its
    own on the flute, and adds off-beat stabs and busier ghost notes, while
    the hook pays off, leaping to the top; a fill in threes, kick and snare together with
    the toms between, into the final hit."""
    index = order - 21
    last = index == 3
    repeat = index >= 2
    kick = "k.......b.......k.......b......."
    drums(pattern, kick + (kick if index == 0 else "k.......b.......k.....q.b......." if index == 1
                           else "k.......b.......k.......b.....q." if index == 2
                           else "k.......b.......b.....b.....b..."), FINALE_KICK)
    drums(pattern, FINALE_SNARES[repeat] + ("........p.....r.........p...r.r." if index == 1
                                            else "........p.....r.s.....s.....p.p." if last
                                            else FINALE_SNARES[repeat]))
    if last:   # the toms between the fill's kicks, on the crash's channel: the kick rings under them
        drums(pattern, "..T.t...m.l.....", start=48, channel=CYMBALS)
    if index % 2 == 0:
        drums(pattern, "X")
    drums(pattern, FINALE_HATS * 4, 0.85 + 0.05 * index)
    if repeat:
        drums(pattern, FINALE_RIDE * (4 if not last else 3), 1.2)
        stabs(pattern, FINALE_STABS, 14 + 3 * index, pans=(WIDE_LEFT, WIDE_RIGHT))
        line(pattern, EXTRA, COUNTER_HOOK[2 * (index - 2):2 * (index - 2) + 2], FLUTE, 28, shift=2, pan=WIDE_LEFT)
    else:
        # the tambourine and the arpeggio end a beat early in the second
        # order, where the ride and the flute take over their channels
        drums(pattern, FINALE_TAMBOURINE * 4 if index == 0 else FINALE_TAMBOURINE * 3 + "......j.........", 1.2)
        arpeggio(pattern, EXTRA, 40, range(0, ROWS if index == 0 else ROWS - 2 * STEP), ECHO, BRIGHT_LEAD)
    bassline(pattern, ".rrr.ror.rrr.rof" if not last else ".rrr.ror.rrr.ror.rrr.rorr-------", 46)
    pads(pattern, 26, pans=WIDE_PANS)
    hook = HOOK[2 * index:2 * index + 2] if index < 2 else PAYOFF if index == 2 else LAST_HOOK
    notes = line(pattern, LEAD, hook, BRIGHT_LEAD, 48 + 2 * index, shift=2)
    echo(pattern, notes, ECHO, 18, ECHO_PANS, instrument=BRIGHT_LEAD, last=48 if last else ROWS, widest=2)


def outro(pattern, order):
    """Orders 25-26: one E minor hit, kick, clap, crash and bass under pads
    over two octaves and the lead's last E, held at full level for two
    bars and then let go by hand over the next four, while the bell recalls
    the hook's call and comes to rest on the tonic with its echo thrown from
    side to side; every voice has died away by order 26 row 48."""
    if order == 26:
        for channel in PADS + STABS:
            fall(pattern, channel, 0, LET_GO_END, PAD_LEVEL // 2)
            pattern.off(LET_GO_END, channel)
        return
    drums(pattern, "k")
    drums(pattern, "P")
    drums(pattern, "c", 0.5)
    pattern.play(0, BASS, note("E-2"), BASS_SYNTH, 34)
    fall(pattern, BASS, BAR, BAR + 16, 48)
    pattern.off(BAR + 16, BASS)
    for octave, channels in ((0, PADS), (1, STABS)):
        for channel, pitch, pan in zip(channels, chord_voicing(order, 0, octave), WIDE_PANS):
            pattern.play(0, channel, pitch, PAD, PAD_LEVEL, pan)
            fall(pattern, channel, LET_GO, ROWS, PAD_LEVEL - PAD_LEVEL // 2)
    line(pattern, LEAD, ["E6:16 -:16"], BRIGHT_LEAD, 28)
    fall(pattern, LEAD, CODA_START, BAR, 36)
    notes = line(pattern, EXTRA, CODA, BELL, 64, start=CODA_START // STEP)
    echo_throw(pattern, notes[-3:], 6, 26, (WIDE_LEFT, WIDE_RIGHT), channel=ECHO)


PAD_LEVEL = 13
LET_GO = 40              # row of order 25 from which the final chord is let go by hand...
LET_GO_END = 40          # ...to this row of order 26, where it is keyed off
CODA_START = 16          # row of order 25: the bell's coda enters once the crash has thinned
