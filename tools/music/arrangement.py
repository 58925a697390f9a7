"""The song's first half: intro, drop, verse, breakdown, chorus and bridge."""
from .effects import crescendo, drums, echo, echo_throw, reverse_swell, swell
from .layout import (AIRY, BAR, BELL, CYMBALS, ECHO, EXTRA, HATS, LEAD, LEAD_SYNTH, ROWS, SNARES,
                     SOLO_LEAD, STABS, VOICE, WIDE_LEFT, WIDE_RIGHT)
from .melodies import (INTRO_HEADS, BREAKDOWN, BRIDGE_ANSWER, BRIDGE_BELL, BRIDGE_CALL, BRIDGE_HOLD, COUNTER, DROP_HOOK, HOOK,
                       VERSE, VERSE_COUNTER)
from .writing import WIDE_PANS, bassline, line, pads, stabs

ECHO_PANS = (0x10, 0xF0)  # the lead's echo thrown from side to side, far out


def intro(pattern, order):
    """Orders 0-1, held back: the pad swells in, wide, and the bell gives only
    the hook's head, its leap echoed from side to side; then hats, a shaker
    and the stabs' riff, soft, over the pad, with the head once more, and a
    snare build and a cymbal swell. No kick and no bass: the groove is the
    drop's to bring."""
    first = order == 0
    pads(pattern, 18 if first else 14, swell=BAR if first else 0, twin=first, pans=WIDE_PANS)
    notes = line(pattern, EXTRA, INTRO_HEADS[order], BELL, 30)
    echo(pattern, notes, ECHO, 16, ECHO_PANS, instrument=BELL, delay=BELL_ECHO_ROWS)
    if first:
        crescendo(pattern, EXTRA, range(ROWS), 18, 32)
        drums(pattern, "g...g...g...g...h...g.g.h.g.h.g.", start=BAR)
        crescendo(pattern, HATS, range(BAR, ROWS), 8, 30)
        return
    drums(pattern, "h.g.h.g.h.g.h.g.h.g.h.g.h.g.h.g." "h.g.h.g.h.g.h.g.h.h.h.h.h.h.h.h.")
    crescendo(pattern, HATS, range(ROWS), 16, 30)
    drums(pattern, "..z...z...z...z...z...z...z...z." "..z...z...z...z...z...z...z.....", 0.7)
    drums(pattern, "r.......r.......r...r...r...r..." "r...r...r...r...r.r.r.r.rrrrrrrr")
    crescendo(pattern, SNARES, range(ROWS), 8, 30)
    stabs(pattern, "x-.x-.x-...x-.x.", 10, pans=(WIDE_LEFT, WIDE_RIGHT))
    for channel in STABS:
        crescendo(pattern, channel, range(ROWS), 4, 10)
    swell(pattern, 32, ROWS, 40)


def drop(pattern, order):
    """Order 2, the drop: the full beat and the bass arrive under the stabs'
    riff, thrown left and right over the pad; the lead states only the
    hook's head (the whole hook waits for the chorus), and the bell throws
    its leap back; the snare drags into the verse."""
    drums(pattern, "c")
    drums(pattern, "k.......b.......k.......b......." "k.......b.......k.......b.....q.")
    drums(pattern, "........s.....r.........s......." "........s.......r.......S.rSr.S.")
    drums(pattern, "..g.h.g...g.h.g...g.h.g...g.h.g." "..g.h.g...g.h.g...g.h.g.........")
    bassline(pattern, "..r-..r-..r-..o-", 50, rows=range(0, 48))
    bassline(pattern, "..r-..r-..r-..o-" "r-r-o-F-", 50, rows=range(48, ROWS))
    stabs(pattern, "x-.x-.x-...x-.x.", 19, pans=(WIDE_LEFT, WIDE_RIGHT))
    notes = line(pattern, LEAD, DROP_HOOK, LEAD_SYNTH, 44)
    pads(pattern, 13, rows=range(0, 48))
    echo_throw(pattern, notes[-1:] * 3, 6, 26, (WIDE_LEFT, WIDE_RIGHT), fade=0.7, spacing=6)


VERSE_VOICE = 34         # the voice's second line in the verse's last order
CHORUS_VOICE = 28        # and under the hook's repeat in chorus 1
HELD_BACK = 0.82         # the verse plays a little under the levels it would have in a chorus
# The verse's kick keeps four on the floor under the off-beat bass: no kick
# lands on a bass note. Its hats go from off-beat eighths to sixteenths.
VERSE_KICK = "k.......b......."
VERSE_SNARE = "........s.....r.........s......."
VERSE_HATS = ("....h.......h.......h.......h...", "..g.h.g...g.h.g...g.h.g...g.h.g.")
VERSE_ENDS = [("........s.....r.", "....h.......h.h."),
              ("........s...r.r.", "....h...h.h.h.h."),
              ("S...S...S.S.SSSS", "................")]
VERSE_FILL = "T.t.m.l.f......."   # the run down the toms into the breakdown, with the snares


def verse(pattern, order):
    """Orders 3-5: held back, built on the hook's rhythm: the melody in
    3+3+2 cells, stabs on the same strokes thrown left and right over a soft
    pad, four on the floor under an off-beat bass, off-beat hats; the lead's
    echo on the other channel. The last order goes to sixteenth hats, the
    stabs answer off the beat, a line cliche joins in, and the toms and
    snare run down into the breakdown."""
    index = order - 3
    last = index == 2
    snare_end, hat_end = VERSE_ENDS[index]
    drums(pattern, VERSE_KICK * 3 + (VERSE_FILL if last else VERSE_KICK), 0.8)
    drums(pattern, VERSE_SNARE + VERSE_SNARE[:16] + snare_end, 0.8)
    if last:
        crescendo(pattern, SNARES, range(48, ROWS), 20, 44)
    hats = VERSE_HATS[int(last)]
    drums(pattern, hats + hats[:16] + hat_end, HELD_BACK)
    if index != 1:
        drums(pattern, "c", HELD_BACK)
    bassline(pattern, "..r-..r-..r-..r-" if index != 1 else "..r-..r-..r-..o-", 50 * HELD_BACK)
    stabs(pattern, "x-.x-.x-........" if not last else "x-.x-.x-..x-..x-", 24 * HELD_BACK,
          pans=(WIDE_LEFT, WIDE_RIGHT))
    pads(pattern, 9 + 2 * last)
    notes = line(pattern, LEAD, VERSE[2 * index:2 * index + 2], SOLO_LEAD, 54 * HELD_BACK)
    if not last:
        echo(pattern, notes, ECHO, 24 * HELD_BACK, (WIDE_RIGHT, WIDE_LEFT))
    else:
        line(pattern, EXTRA, VERSE_COUNTER[:2], VOICE, VERSE_VOICE * HELD_BACK, pan=0xD0)


def breakdown(pattern, order):
    """Orders 6-7: a real drop: no kick and no hats, the bass held low and
    soft, the pad wide on both sides, the airy lead sings; in the second
    bar of the second order the snare builds and a reversed cymbal sweeps
    into the chorus."""
    index = order - 6
    pads(pattern, 6 + 2 * index, twin=True)
    line(pattern, LEAD, BREAKDOWN[2 * index:2 * index + 2], AIRY, 30 + 4 * index)
    bassline(pattern, "r-------------..r-------------..", 20)
    if index == 0:
        drums(pattern, "c", 0.6)
        return
    drums(pattern, "........r.......r.......r...r..." "r...r...r.r.r.r.s.s.s.s.sSsSSSSS")
    crescendo(pattern, SNARES, range(0, ROWS), 10, 46)
    reverse_swell(pattern, CYMBALS, BAR, ROWS, 44, 0x80)


BELL_ECHO_ROWS = 6       # the intro's bell echoes a dotted eighth late, the lead's echo a dotted sixteenth


CHORUS_KICK = "k.......b.......k.......b......."
CHORUS_SNARE = "........s.....r.........s......."
CHORUS_HATS = "g.g.o...g.g.o...g.g.o...g.g.o..."   # soft on the beat, open on the off-beat


def chorus(pattern, order):
    """Orders 8-11: the hook, call and answer, over the wide pad, the echo
    thrown from side to side; on the repeat the voice's second line takes
    the right; octave bass off the beat, open hats; a different fill at the
    end of each phrase, the last one kick and snare together in threes under
    a cymbal swell."""
    index = order - 8
    ends = [("k.......b.......", "........s.....r.", "g.g.o...g.g.h.h."),
            ("k.......b.....k.", "........s...s.S.", "g.g.o...g.g....."),
            ("k.......b.......", "........s.....r.", "g.g.o...g.g.o..."),
            ("k.....k.....k.k.", "S.r...S.r...S.S.", "g.g.o...........")]
    kick_end, snare_end, hat_end = ends[index]
    drums(pattern, CHORUS_KICK + CHORUS_KICK[:16] + kick_end, 0.76)
    drums(pattern, CHORUS_SNARE + CHORUS_SNARE[:16] + snare_end, 0.72)
    drums(pattern, CHORUS_HATS + CHORUS_HATS[:16] + hat_end, 0.82)
    if index % 2 == 0:
        drums(pattern, "c")
    if index == 3:
        swell(pattern, 48, ROWS, 34)
    bassline(pattern, "..r-..o-..r-..o-" if index % 2 == 0 else "..r-..o-..r-.ro-", 39)
    pads(pattern, 9, twin=True)
    if index >= 2:
        line(pattern, EXTRA, COUNTER[2 * (index - 2):2 * (index - 2) + 2], VOICE, CHORUS_VOICE, pan=WIDE_RIGHT)
    notes = line(pattern, LEAD, HOOK[2 * index:2 * index + 2], LEAD_SYNTH, 34)
    echo(pattern, notes, ECHO, 17, ECHO_PANS, last=48 if index == 3 else ROWS)


LIFT_KICK = "k.......b.......k.......b......."
LIFT_HATS = ("....h.......h.......h.......h...", "..g.h.g...g.h.g...g.h.g...g.h.g.")
LIFT_ROLL = "r.r.r.r.r.r.r.r.r.r.r.r.rrrrrrrr"   # the second order's second bar: the snare rolls up


def bridge(pattern, order):
    """Orders 12-14, the lift out of chorus 1 into the break: the groove goes
    on, held back (the kick on the beat under an off-beat bass, a soft clap
    on the backbeat, off-beat hats), while the airy lead sings the bridge's
    call over the wide pad and the voice holds long notes under it; the
    second order's hats go to sixteenths and its second bar rolls the snare
    up on a curve under a rising cymbal. Then the way back: the full beat
    and the octave bass under the lead's answer, with its echo, while the
    bell breaks the chords; a run down the toms into the break."""
    if order < 14:
        index = order - 12
        pads(pattern, 9 + 2 * index, twin=True)
        drums(pattern, LIFT_KICK + LIFT_KICK, 0.72 + 0.06 * index)
        drums(pattern, "........p...............p......." + ("........p.......p......." if not index else ""),
              0.6 + 0.1 * index)
        drums(pattern, LIFT_HATS[index] * 2, 0.8)
        crescendo(pattern, HATS, range(ROWS), 20 + 6 * index, 30 + 8 * index)
        bassline(pattern, "..r-..r-..r-..r-", 38 + 4 * index)
        line(pattern, LEAD, BRIDGE_CALL[2 * index:2 * index + 2], AIRY, 46 + 4 * index)
        line(pattern, EXTRA, BRIDGE_HOLD[2 * index:2 * index + 2], VOICE, LIFT_VOICE, pan=WIDE_RIGHT)
        if index == 1:
            drums(pattern, LIFT_ROLL, start=BAR)
            crescendo(pattern, SNARES, range(BAR, ROWS), 10, 44, accent=1.15)
            reverse_swell(pattern, CYMBALS, BAR, ROWS, 36)
        else:
            drums(pattern, "c", 0.7)
        return
    pads(pattern, 12, twin=True)
    drums(pattern, "k.......b.......k.......b......." "k.......b.......f...f...l.m.t.T.")
    drums(pattern, "........s.....r.........s......." "........s.......S.......S...S.S.")
    drums(pattern, "g.g.o...g.g.o...g.g.o...g.g.o..." "g.g.o...g.g.o...")
    drums(pattern, "c", 0.9)
    swell(pattern, 48, ROWS, 30)
    bassline(pattern, "..r-..o-..r-..o-" "..r-..o-r-r-o-f-", 44)
    notes = line(pattern, LEAD, BRIDGE_ANSWER, LEAD_SYNTH, 44)
    echo(pattern, notes, ECHO, 20, ECHO_PANS, last=48)
    line(pattern, EXTRA, BRIDGE_BELL, BELL, 28, pan=WIDE_RIGHT)


LIFT_VOICE = 34          # the voice's long notes under the lift's call: a second line that is heard
