"""The song's first half: intro, drop, verse, breakdown, chorus and bridge."""
from .effects import crescendo, drums, echo, echo_throw, reverse_swell, swell
from .layout import (BAR, BASS, BELL, CYMBALS, ECHO, EXTRA, HATS, KICKS, LEAD, LEAD_SYNTH, ROWS, SNARES,
                     SOLO_LEAD, STABS, VOICE, WIDE_LEFT, WIDE_RIGHT)
from .melodies import (BREAKDOWN, BRIDGE_ANSWER, BRIDGE_BELL, BRIDGE_CALL, COUNTER, DROP_HOOK, HOOK, VERSE,
                       VERSE_COUNTER)
from .writing import WIDE_PANS, bassline, line, pads, stabs


def intro(pattern, order):
    """Orders 0-1: pads out of silence, wide, the hook's first two bars on a bell; then hats, kick and
    bass come in under the hook's last two bars, a snare build and a cymbal swell into the drop."""
    first = order == 0
    pads(pattern, 18 if first else 20, swell=BAR if first else 0, pans=WIDE_PANS)
    if first:
        line(pattern, EXTRA, HOOK[:2], BELL, 30)
        crescendo(pattern, EXTRA, range(ROWS), 18, 32)
        drums(pattern, "g...g...g...g...h...g.g.h.g.h.g.", start=BAR)
        crescendo(pattern, HATS, range(BAR, ROWS), 8, 30)
        return
    line(pattern, EXTRA, HOOK[6:], BELL, 34)
    drums(pattern, "k.......k.......k.......k......." "k.......k.......k.......k...k.k.")
    crescendo(pattern, KICKS, range(ROWS), 34, 58)
    bassline(pattern, "..r-..r-..r-..o-", 1)
    crescendo(pattern, BASS, range(ROWS), 22, 54)
    drums(pattern, "h.g.h.g.h.g.h.g.h.g.h.g.h.g.h.g." "h.g.h.g.h.g.h.g.h.h.h.h.h.h.h.h.")
    crescendo(pattern, HATS, range(ROWS), 22, 34)
    drums(pattern, "r.......r.......r...r...r...r..." "r...r...r...r...r.r.r.r.rrrrrrrr")
    crescendo(pattern, SNARES, range(ROWS), 10, 34)
    swell(pattern, 32, ROWS, 40)


def drop(pattern, order):
    """Order 2: the full beat arrives with the hook's first phrase over a pad
    and stabs thrown left and right; the phrase's last notes are thrown on
    the bell; snare drags into the verse."""
    drums(pattern, "c")
    drums(pattern, "k.......b.......k.......b......." "k.......b.......k.......b.....q.")
    drums(pattern, "........s.......r.......s......." "........s.......r.......S.rSr.S.")
    drums(pattern, "..g.h.g...g.h.g...g.h.g...g.h.g." "..g.h.g...g.h.g...g.h.g.........")
    bassline(pattern, "..r-..r-..r-..o-", 56, rows=range(0, 48))
    bassline(pattern, "..r-..r-..r-..o-" "r-r-o-F-", 56, rows=range(48, ROWS))
    stabs(pattern, "x-.x-.x-...x-.x.", 26, pans=(WIDE_LEFT, WIDE_RIGHT))
    notes = line(pattern, LEAD, DROP_HOOK, LEAD_SYNTH, 44)
    pads(pattern, 18, rows=range(0, 48))
    echo_throw(pattern, notes[-2:], 6, 26, (WIDE_LEFT, WIDE_RIGHT))


HELD_BACK = 0.95         # the verse plays a little under the levels it would have in a chorus
# The verse's first half: the kick takes the first and third strokes of the
# hook's 3+3+2 and anticipates beat four; four on the floor in its second half.
VERSE_KICKS = ("k...........k...k...........b...", "k.......b.......k.......b.......")
VERSE_SNARES = ("........s...............s.......", "........s.......r.......s.......")
VERSE_HATS = ("....h.......h.......h.......h...", "..g.h.g...g.h.g...g.h.g...g.h.g.")
VERSE_ENDS = [("........s.....r.", "....h.......h.h."),
              ("........s...r.r.", "....h...h.h.h.h."),
              ("........s.......", "g.g.h.g.g.h.h.h."),
              ("S...............", "................")]


def verse(pattern, order):
    """Orders 3-6: held back, and built on the hook's rhythm: the melody in
    3+3+2 cells, stabs on the same strokes thrown left and right over a soft
    pad, a broken
    kick and off-beat hats; the lead's echo on the other channel. The second
    half goes four on the floor with sixteenth hats, the stabs answer off the
    beat and a line cliche joins in; a run down all five toms into the
    breakdown."""
    index = order - 3
    half = index // 2
    snare_end, hat_end = VERSE_ENDS[index]
    kick = VERSE_KICKS[half] * 2 if index != 3 else VERSE_KICKS[1] + VERSE_KICKS[1][:16] + "T.t.m.l.f......."
    drums(pattern, kick, 0.8)
    drums(pattern, VERSE_SNARES[half] + VERSE_SNARES[half][:16] + snare_end, 0.8)
    drums(pattern, VERSE_HATS[half] + VERSE_HATS[half][:16] + hat_end, HELD_BACK)
    if index % 2 == 0:
        drums(pattern, "c", HELD_BACK)
    bassline(pattern, "..r-..r-..r-..r-" if index % 2 == 0 else "..r-..r-..r-..o-", 50 * HELD_BACK)
    stabs(pattern, "x-.x-.x-........" if half == 0 else "x-.x-.x-..x-..x-", 30 * HELD_BACK,
          pans=(WIDE_LEFT, WIDE_RIGHT))
    pads(pattern, 14 + 2 * half)
    notes = line(pattern, LEAD, VERSE[2 * index:2 * index + 2], SOLO_LEAD, 54 * HELD_BACK)
    if half == 0:
        echo(pattern, notes, ECHO, 24 * HELD_BACK, (WIDE_RIGHT, WIDE_LEFT), instrument=SOLO_LEAD)
    else:
        line(pattern, EXTRA, VERSE_COUNTER[2 * (index - 2):2 * (index - 2) + 2], VOICE, 24 * HELD_BACK, pan=0xD0)


def breakdown(pattern, order):
    """Orders 7-8: a real drop: no kick, the bass held low and soft, pads wide on
    both sides, the flute sings; then the kick comes back, stabs build, the
    toms climb in threes under snare accents and a reversed cymbal sweeps
    into the chorus."""
    index = order - 7
    if index == 1:   # the stabs take over from the pad in the second bar
        stabs(pattern, "................x.x.x.x.x.x.x.x.", 22, pans=(WIDE_LEFT, WIDE_RIGHT))
        for channel in STABS:
            crescendo(pattern, channel, range(BAR, ROWS), 14, 32)
    pads(pattern, 16 + 8 * index, rows=range(0, ROWS if index == 0 else BAR), pans=WIDE_PANS)
    line(pattern, LEAD, BREAKDOWN[2 * index:2 * index + 2], VOICE, 30 + 8 * index, pan=0x80)
    if index == 0:
        drums(pattern, "c", 0.6)
        bassline(pattern, "r-------------..r-------------..", 26)
        drums(pattern, "....g.......g.......g.......g..." "....g.......g.......g...g...g.g.", 0.6)
        drums(pattern, "................................" "........................r.....r.")
        return
    bassline(pattern, "r-------..r-..r-r-..r-..r-..r-..", 48)
    drums(pattern, "k...............k..............." "k.....f.....m.....t.....T.T.T.T.")
    crescendo(pattern, KICKS, range(ROWS), 46, 50)
    drums(pattern, "....g.......g.......g.......g.g." "h.g.h.g.h.g.h.g.h.h.h.h.h.h.h.h.", 0.85)
    drums(pattern, "........r...............r......." "........s.......s.......s.s.S.SS")
    crescendo(pattern, SNARES, range(BAR, ROWS), 30, 45)
    reverse_swell(pattern, CYMBALS, BAR, ROWS, 44, 0x80)


CHORUS_KICK = "k.......b.......k.......b......."
CHORUS_SNARE = "........s.......r.......s.....r."
CHORUS_HATS = "g.g.o...g.g.o...g.g.o...g.g.o..."   # soft on the beat, open on the off-beat
ECHO_PANS = (WIDE_LEFT, WIDE_RIGHT)  # the lead's echo thrown from side to side


def chorus(pattern, order):
    """Orders 9-12: the hook over a pad hard left and its twin hard right, the
    echo thrown from side to side once the crash has rung; on the repeat
    the flute's second voice takes the right; octave bass off the beat,
    open hats; a different fill at the end of each phrase, the last one kick
    and snare together in threes under a cymbal swell."""
    index = order - 9
    ends = [("k.......b.......", "........s.....r.", "g.g.o...g.g.h.h."),
            ("k.......b.....k.", "........s...s.S.", "g.g.o...g.g....."),
            ("k.......b.......", "........s.....r.", "g.g.o...g.g.o..."),
            ("k.....k.....k.k.", "S.r...S.r...S.S.", "g.g.o...........")]
    kick_end, snare_end, hat_end = ends[index]
    drums(pattern, CHORUS_KICK + CHORUS_KICK[:16] + kick_end, 0.92)
    drums(pattern, CHORUS_SNARE + CHORUS_SNARE[:16] + snare_end, 0.9)
    drums(pattern, CHORUS_HATS + CHORUS_HATS[:16] + hat_end)
    if index % 2 == 0:
        drums(pattern, "c")
    if index == 3:
        swell(pattern, 48, ROWS, 34)
    bassline(pattern, "..r-..o-..r-..o-" if index % 2 == 0 else "..r-..o-..r-.ro-", 54)
    pads(pattern, 14, pans=WIDE_PANS)
    if index >= 2:
        line(pattern, EXTRA, COUNTER[2 * (index - 2):2 * (index - 2) + 2], VOICE, 20, pan=WIDE_RIGHT)
    notes = line(pattern, LEAD, HOOK[2 * index:2 * index + 2], LEAD_SYNTH, 35)
    echo(pattern, notes, ECHO, 18, ECHO_PANS, last=48 if index == 3 else ROWS)


def bridge(pattern, order):
    """Orders 13-14, half time. First the song's deepest drop: no drums and no
    bass line, only a low held root, while the bell calls over wide pads and
    the voice holds the chord's top; then the groove returns, kick and bass
    locked together, and the lead answers, with its echo, while the bell
    breaks the chords; floor toms and a run up into the break."""
    if order == 13:
        pads(pattern, 14, pans=WIDE_PANS)
        bassline(pattern, "r---------------", 20)
        line(pattern, EXTRA, BRIDGE_CALL, BELL, 40)
        line(pattern, LEAD, ["-:4 D5:12", "-:4 C5:12"], VOICE, 26, pan=0x80)
        reverse_swell(pattern, CYMBALS, 40, ROWS, 30)
        return
    pads(pattern, 20)
    drums(pattern, "k...................k.......b..." "k...............f...f...l.m.t.T.")
    drums(pattern, "................s..............." "................s.......S...S.S.")
    drums(pattern, "h...h.g.h...h...h...h.g.h...h..." "h...h.g.h...h...................")
    drums(pattern, "c", 0.8)
    swell(pattern, 48, ROWS, 30)
    bassline(pattern, "r-----..r-r-o-f-", 44)
    notes = line(pattern, LEAD, BRIDGE_ANSWER, LEAD_SYNTH, 48)
    echo(pattern, notes, ECHO, 20, ECHO_PANS, last=48)
    line(pattern, EXTRA, BRIDGE_BELL, BELL, 28, pan=WIDE_RIGHT)
