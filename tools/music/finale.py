"""The break, the last chorus, the final hit and the coda."""
from .arrangement import ECHO_PANS
from .effects import ECHO_ROWS, crescendo, drums, echo, fall, reverse_swell, rubs, sounding
from .harmony import chord_voicing
from .layout import (BAR, BASS, BASS_SYNTH, BEAT, BELL, BRIGHT_LEAD, CYMBALS, ECHO, ECHO_LEAD, EXTRA, HALF_BAR,
                     HATS, HIT, KICKS, LEAD, LEAD_SYNTH, PADS, ROWS, SNARES, STABS, STEP, VOICE, WIDE_LEFT,
                     WIDE_RIGHT)
from .melodies import BREAK_CALL, CODA, CODA_END, COUNTER_HOOK, HOOK, PAYOFF, RISER, RUN, RUN_ROW, STOP_ROW
from .writing import GATE, WIDE_PANS, bassline, gate, line, pad_voice_level, pads, stabs
from .xm import note


def break_and_riser(pattern, order):
    """Orders 15-16: drums and a bass riff, closed hats on the left and open
    ones on the right, while the lead recalls the hook's head and climbs out
    of it; then a rising line over building stabs and claps, a hit on beat
    three of the last bar, one beat of break over the hit's tails, and a run
    up to the leading tone with the snare into the key change."""
    if order == 15:
        drums(pattern, "c")
        drums(pattern, "k.......k.......k.......k......." "k.......k.......k.......", 0.9)
        drums(pattern, "k.k.k.k.", 0.7, start=ROWS - 8)
        drums(pattern, "........s.....r.........s....r.." "........s.....r.........", 0.8)
        drums(pattern, "s.s.S...", 0.75, start=ROWS - 8)   # with the kicks: under them
        drums(pattern, "h.g.....h.g.h.h.h.g.....h.g.h.h." "h.g.....h.g.h.h.h.g.h.h.h.h.h.h.")
        drums(pattern, "....O...........O..............." "....O...........................")
        bassline(pattern, "r-.r-.o.r-.rF-o.", 56, rows=range(0, BAR))
        bassline(pattern, "r-.r-.o.r-.ro-F-", 56, rows=range(BAR, ROWS))
        notes = line(pattern, LEAD, BREAK_CALL, LEAD_SYNTH, 46)
        echo(pattern, notes, ECHO, 20, ECHO_PANS)
        pads(pattern, 20, rows=range(BAR, ROWS), swell=BAR, twin=True)
        return
    drums(pattern, "k.......k.......k.......k.......", 0.9)
    drums(pattern, "k...k...k...k...k...............", 0.75, start=BAR)   # eighths: each one softer
    drums(pattern, "p.......p.......p...p...p...p..." "p...p...p.p.p.p.p.......S.S.S.S.")
    crescendo(pattern, SNARES, range(0, STOP_ROW + 1), 20, 44)
    crescendo(pattern, SNARES, range(RUN_ROW, ROWS), 26, 52)
    drums(pattern, "h.h.h.h.h.h.h.h.h.h.h.h.h.h.h.h." "h.h.h.h.h.h.h.h.................", 0.7)
    drums(pattern, "c", start=STOP_ROW)
    bassline(pattern, "r-r-r-r-r-r-r-r-", 54, rows=range(0, STOP_ROW + 2))
    stabs(pattern, "x.x.x.x.x.x.x.x.x.x.x.x.x.......", 26, pans=(WIDE_LEFT, WIDE_RIGHT))
    for channel in STABS:
        crescendo(pattern, channel, range(0, STOP_ROW + 1), 12, 19)
    # The pads swell up to the hit and the B major chord is left hanging
    # through the break, falling away.
    pads(pattern, 16, swell=BAR, pans=WIDE_PANS)
    for channel in PADS:
        fall(pattern, channel, STOP_ROW + 4, ROWS, 20)
    line(pattern, LEAD, RUN, BRIGHT_LEAD, 42, start=RUN_ROW // STEP)
    line(pattern, LEAD, RISER, LEAD_SYNTH, 50)
    # The lead holds its B through the break and lets it fall, while a
    # reversed cymbal rises on the hats' channel into the downbeat.
    fall(pattern, LEAD, STOP_ROW + 2, RUN_ROW, 28)
    reverse_swell(pattern, HATS, STOP_ROW + 2, ROWS, 40, 0xA8)


FINALE_KICK = 0.92
# The last chorus in two halves. The first (orders 17-20) states the hook
# over claps on the backbeat, sixteenth hats off the beat, a tambourine and
# the chords broken on the bell; its last bar is a breath. The second
# (orders 21-24) is a new groove: the loud clap with its ghost notes, the
# ride on every beat ringing on its own channel, open hats on the off-beats,
# the bass jumping octaves, the pads chopped by a trance gate, the voice's
# counter-riff and then the bell's sparkle again, and toms on the off-beats
# in its last two orders.
FINALE_SNARES = ["........p.....r.........p....r..", "........P.....r.........P...r.r."]
FINALE_HATS = ["..h.g.h...h.g.h.", "..g.o...g.g.o..."]   # none on the beat: the kick has it to itself
FINALE_TAMBOURINE = "......j.......j."
FINALE_RIDE = "R.......u......."   # softer on the backbeat, under the clap
FINALE_TOMS = "....T.......t..."
TOMS_FROM = 6            # the index of the order from which the toms play
CLIMAX_PADS = 12         # the wide pad under the lead, which sings over it
GATED_PADS = (19, 20, 24, 25)   # the gated pad of the second half, a chord's level, by order,
GATED_SIDES = (0x28, 0xD8)   # wide, but not hard to the sides, where it would set the mix's peaks
CLIMAX_LEAD = 33         # and one more for each order: the lead rises by the last...
PAYOFF_LIFT = 4          # ...and steps up for the payoff, over the second half's denser band
CLIMAX_ECHO = 14         # the lead's echo, far out on both sides
CLIMAX_BASS = 44
OCTAVE_BASS = 40         # the second half's bass, jumping octaves: its upper notes carry
COUNTER_PAN = 0xA0       # right, where the arpeggio was, across from the crash and the hats
COUNTER_LEVEL = 36       # the voice's counter-riff, where it takes the arpeggio's place
ARPEGGIO_LEVEL = 18      # and two more for each order of the first half...
ARPEGGIO_RETURN = 12     # ...and this many more when it comes back in the last two orders
ARPEGGIO = (0, 1, 2, 0, 1, 2, 3, 2)   # voicing notes a half bar, three-three-two like the hook
ARPEGGIO_PAN = 0xA0      # right of the lead, across from the hats and the crash
ARPEGGIO_OCTAVE = 1      # an octave over the pad's voicing: its sparkle clear of the pads
BACKBEAT_GAP = 0.45      # the arpeggio's note on the backbeat, under the clap
CLIMAX_ORDERS = 8
# Each order's second bar of kicks and claps: the same groove with a pickup
# moved about, and the fill into the hit.
CLIMAX_KICK = "k.......b.......k.......b......."
CLIMAX_KICK_ENDS = ["k.......b.......k.......b.......", "k.......b.....q.k.......b.......",
                    "k.......b.......k.......b.....q.", "k.......b.......k.......b......."]
FINAL_KICK_END = "k.......b.......q.....q.....q..."
CLIMAX_SNARE_ENDS = [None, "........p.....r.........p...r.r.", None, None]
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


BREATH = 3               # the last chorus's order whose second bar drops out, before the second half
BREATH_SNARE = "r.r.r.r.r.r.r.r.r.r.r.r.S.S.S.S."   # the roll up out of the breath
SECOND_HALF_BASS = ".oro.oro.oro.oFo"
SECOND_HALF_ECHO_ROWS = 6   # the second half throws its echo a dotted eighth late


TOM_ROOM = 3             # rows a tom needs before the next kick on its channel cuts it


def off_beat_toms(pattern, rows):
    """FINALE_TOMS on the kick's channel, where no kick follows too soon."""
    for row in rows:
        ch = FINALE_TOMS[row % len(FINALE_TOMS)]
        if ch != "." and all(pattern.free(r, KICKS) for r in range(row, min(ROWS, row + TOM_ROOM + 1))):
            drums(pattern, ch, 0.6, start=row)


def climax(pattern, order):
    """Orders 17-24: the last chorus, a tone higher and bigger, on the bright
    lead, eight orders long, the whole band on its downbeat. Its first half
    states the hook over the first groove (FINALE_SNARES and the rest),
    the chords broken into sixteenths on the bell an octave over the pads,
    and steps up every two orders; in its fourth order the beat and the bass
    drop out for a bar under a snare roll on a curve and a rising cymbal.
    The second half comes back on a new groove and a new layer, the pads
    chopped by a trance gate, while the hook pays off: the voice's
    counter-riff under it, then the bell's sparkle again and toms on the
    off-beats in the last two orders, the loudest and densest of the song;
    a fill in threes, kick and snare together with the toms between, into
    the final hit."""
    index = order - 17
    step, second = index % 4, index >= 4
    last = index == CLIMAX_ORDERS - 1
    breath = index == BREATH
    beat = range(0, BAR) if breath else range(0, ROWS)
    kick = CLIMAX_KICK + (FINAL_KICK_END if last else CLIMAX_KICK_ENDS[step])
    drums(pattern, kick[:len(beat)], FINALE_KICK if index < TOMS_FROM else 1.0)
    snare_end = FINAL_SNARE_END if last else (None if second else CLIMAX_SNARE_ENDS[step]) or FINALE_SNARES[second]
    drums(pattern, FINALE_SNARES[second] + (snare_end if not last and not breath else ""))
    if last:   # the fill's snares fall with its kicks: a touch under them
        drums(pattern, snare_end[16:], 0.75, start=BAR + 16)
        drums(pattern, snare_end[:16], start=BAR)
    if breath:
        drums(pattern, BREATH_SNARE, start=BAR)
        crescendo(pattern, SNARES, range(BAR, ROWS), 10, 52, accent=1.15)
        reverse_swell(pattern, CYMBALS, BAR, ROWS, 44)
    if last:   # the toms between the fill's kicks, on the crash's channel: the kick rings under them
        drums(pattern, "..T.t...m.l.....", 0.8, start=48, channel=CYMBALS)
    if step % 2 == 0:
        drums(pattern, "c" if step == 0 else "X")   # the full crash where each half comes in
    if step == 0:   # each half lands: the whole band on its downbeat
        drums(pattern, "s")   # the snare: the roll before it lands on it
    hats = FINALE_HATS[second] * 4
    drums(pattern, hats[:len(beat)], 1.0 + 0.05 * index + 0.15 * second)
    if second:
        drums(pattern, (FINALE_RIDE * 4)[:len(beat) if not last else 3 * len(FINALE_RIDE)], 1.2)
        if index >= TOMS_FROM:
            off_beat_toms(pattern, range(0, BAR + 16 if last else ROWS))
        if index < TOMS_FROM:
            line(pattern, EXTRA, COUNTER_HOOK[2 * step:2 * step + 2], VOICE, COUNTER_LEVEL, shift=2,
                 pan=COUNTER_PAN)
        else:
            arpeggio(pattern, EXTRA, ARPEGGIO_LEVEL + ARPEGGIO_RETURN, range(0, ROWS), ECHO, ECHO_LEAD)
    else:
        drums(pattern, (FINALE_TAMBOURINE * 4)[:len(beat)], 1.2)
        arpeggio(pattern, EXTRA, ARPEGGIO_LEVEL + 2 * step, beat, ECHO, ECHO_LEAD)
    bass = FINAL_BASS if last else SECOND_HALF_BASS if second else ".rrr.ror.rrr.ror"
    bassline(pattern, bass, CLIMAX_BASS if not second else OCTAVE_BASS, rows=beat)
    if second:
        pads(pattern, GATED_PADS[index - 4], twin=True, sides=GATED_SIDES)
        gate(pattern, PADS + STABS, pad_voice_level(GATED_PADS[index - 4], twin=True),
             rhythm=GATE + (GATE[:HALF_BAR // 2] + "." * (HALF_BAR // 2) if last else GATE))   # closed under the fill
    else:
        pads(pattern, CLIMAX_PADS + index // 2, twin=True)   # a step up every two orders
    hook = (PAYOFF if second else HOOK)[2 * step:2 * step + 2]
    notes = line(pattern, LEAD, hook, BRIGHT_LEAD, CLIMAX_LEAD + index + PAYOFF_LIFT * second, shift=2)
    echo(pattern, notes, ECHO, CLIMAX_ECHO, ECHO_PANS, last=48 if last else ROWS, widest=2,
         delay=SECOND_HALF_ECHO_ROWS if second else ECHO_ROWS)


FINAL_BASS = ".rrr.ror.rrr.rorr-------"
CHORD_LEVEL = 14         # the wide pad's chord under the coda
HIT_LEVEL = 13           # each of the six voices of the last hit
CODA_FILL = ("T.T.t.t.m.m.l...", "S...S...S.S.SS..")   # toms and snares into the final hit


def outro(pattern, order):
    """Orders 25-26: the last chord, E minor, struck by the whole band on
    order 25 row 0 and held at full level for a bar under the lead's closing
    phrase: the call once more, leaping onto the tonic; then the answer's
    figure falls over C and reaches the leading tone over B (a cadence) while
    the toms and snares run into the final hit on order 26 row 0: E minor on
    six voices, the lead's E and the bell's, kick, clap and crash, dying away
    by its own decay. The lead and the bass fall away under it; every voice
    is silent by order 26 row 50."""
    if order == 25:
        drums(pattern, "k", 0.75)
        drums(pattern, "P", 0.7)
        drums(pattern, "c")
        drums(pattern, "k...............", 0.6, start=BAR)
        drums(pattern, "p...............", 0.6, start=BAR)
        drums(pattern, CODA_FILL[0], start=BAR + 16)
        drums(pattern, CODA_FILL[1], 0.7, start=BAR + 16)
        crescendo(pattern, SNARES, range(BAR + 16, ROWS), 24, 48)
        bassline(pattern, "r-------r-------", 40)
        pads(pattern, CHORD_LEVEL, twin=True)
        notes = line(pattern, LEAD, CODA, BRIGHT_LEAD, 56)
        line(pattern, EXTRA, CODA, BELL, 26, shift=-12, pan=WIDE_RIGHT)
        echo(pattern, notes, ECHO, 16, ECHO_PANS, last=ROWS - 2 * STEP)
        return
    drums(pattern, "k", 0.7)
    drums(pattern, "P", 0.6)
    drums(pattern, "c")
    pattern.play(0, BASS, note("E-2"), BASS_SYNTH, 40)
    fall(pattern, BASS, 2, LET_GO, 48)
    pattern.off(LET_GO + 2, BASS)
    for octave, channels in ((0, PADS), (1, STABS)):
        for channel, pitch, pan in zip(channels, chord_voicing(order, 0, octave), WIDE_PANS):
            pattern.play(0, channel, pitch, HIT, HIT_LEVEL, pan)
    pattern.play(0, EXTRA, note("E-5"), HIT, HIT_LEVEL, WIDE_RIGHT)
    pattern.play(0, LEAD, note(CODA_END), BRIGHT_LEAD, 56)
    fall(pattern, LEAD, 1, LET_GO, 64)
    pattern.off(LET_GO + 2, LEAD)


LET_GO = 36              # row of order 26 by which the lead and the bass have fallen silent under the hit
