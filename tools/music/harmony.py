"""The chord plan and the voicing of every chord."""
from .layout import BAR, ROWS
from .xm import note

PITCH_CLASSES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
# Sevenths are voiced over three channels without their fifth; a diminished
# seventh keeps its root, third and seventh. No major seventh: its root and
# seventh held together rub a semitone.
CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "sus4": (0, 5, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
                "dim7": (0, 3, 6, 9), "7sus4": (0, 5, 7, 10)}
SEVENTH_VOICED = (0, 1, 3)   # indices into a four-note shape: root, third, seventh
# A diminished seventh is voiced without its root: over the pedal a root
# held a semitone under it would rub.
DIMINISHED_VOICED = (1, 2, 3)

# One string per order: two bars split by "|". A bar of one chord holds it; a
# bar of several without lengths splits evenly; "Gm7:10 C:6" gives each its
# sixteenths, so that a chord may land on an off-beat (a push). "Bb/D" is B
# flat over D in the bass: a pedal or a line in the bass under moving chords.
# The hook's eight bars: a pushed B flat under the call, a secondary
# dominant and the Neapolitan under the second answer.
HOOK_PLAN = ["Dm:14 Bb:2 | Bb", "Gm7:10 C:6 | F:10 A7:6", "Dm:14 Bb:2 | Bb:8 E7:8", "Gm:10 Eb:6 | A7sus4:8 A7:8"]
CLIMAX_PLAN = ["F#m:14 D:2 | D", "Bm7:10 E:6 | A:10 C#7:6", "F#m:14 D:2 | D:8 G#7:8",
               "Bm:10 G:6 | C#7sus4:8 C#7:8"]   # the hook's plan a major third up
DARK_PLAN = ["Dm/D | C#dim7/D", "Gm/D | Bbm/Db"]
VERSE_PLAN = ["Dm | Dm/C", "Bb | A7", "Dm | Dm/C", "Bb:8 G/B:8 | Eb:8 A7:8"]
PLAN = (
    ["Dm:14 Bb:2 | Bb", "Gm7:10 C:6 | F:10 A7:6"]     # 0-1 intro: the hook's call and answer on a music box
    + ["Dm:14 Bb:2 | Bb:10 C:6"]                       # 2 the drop
    + VERSE_PLAN                                       # 3-6 verse, swung: a line cliche down to the dominant,
                                                       #     then the Neapolitan E flat onto it
    + HOOK_PLAN                                        # 7-10 the hook with the full band
    + DARK_PLAN * 2                                    # 11-14 the dark middle, half time over a pedal D:
                                                       #     the diminished riff, B flat minor borrowed,
                                                       #     its bass a semitone down
    + ["Bb:8 C:8 | Dm:8 E:8", "F:8 G:8 | A7sus4:8 A7:8"]   # 15-16 the climb: the bass rises a chord a beat
    + DARK_PLAN + DARK_PLAN[:1]                        # 17-20 the dark middle's chords again over a broken
    + ["Gm/D | Bbm/Db:8 C#7:8"]                        #     beat; B flat minor turns onto C#7 (D flat and F
                                                       #     are its C sharp and E sharp)
    + CLIMAX_PLAN                                      # 21-24 the climax a major third up: the hook in F sharp minor
    + ["F#m | D:8 C#7:8", "F#m | F#m"]                 # 25-26 the last chord, a slowing flourish, the final hit
)


def parse_chord(name):
    """'Bb', 'F#m', 'A7sus4', 'C#dim7/D' to (root pitch class, intervals above
    the root); a bass under a slash is bass_class's."""
    name = name.split("/")[0]
    root, rest = PITCH_CLASSES[name[0]], name[1:]
    if rest[:1] in ("#", "b"):
        root += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return root % 12, CHORD_SHAPES[rest]


def bass_class(name):
    """The pitch class in the bass: the slash's note, or the root."""
    if "/" in name:
        return parse_chord(name.split("/")[1])[0]
    return parse_chord(name)[0]


def bar_chords(order, bar):
    """[(chord, first sixteenth, sixteenths)] of one bar of an order."""
    tokens = PLAN[order].split("|")[bar].split()
    if all(":" in t for t in tokens):
        lengths = [int(t.split(":")[1]) for t in tokens]
        names = [t.split(":")[0] for t in tokens]
    else:
        names = tokens
        lengths = [BAR // STEP_ROWS // len(tokens)] * len(tokens)
    if sum(lengths) != BAR // STEP_ROWS:
        raise ValueError("order %d bar %d: chords do not fill the bar" % (order, bar))
    out, at = [], 0
    for name, length in zip(names, lengths):
        out.append((name, at, length))
        at += length
    return out


STEP_ROWS = 2            # rows in a sixteenth


def chord_name(order, row):
    """The chord written for a row of an order."""
    slot = (row % BAR) // STEP_ROWS
    for name, first, length in bar_chords(order, row // BAR):
        if first <= slot < first + length:
            return name
    raise ValueError("order %d row %d: no chord" % (order, row))


def chord_tones(order, row):
    """Pitch classes of the chord at a row, its bass among them."""
    name = chord_name(order, row)
    root, shape = parse_chord(name)
    return {(root + interval) % 12 for interval in shape} | {bass_class(name)}


def lowest(tone, floor):
    """The lowest note of pitch class `tone` at or above the note `floor`."""
    return floor + (tone - floor + 1) % 12


def root_note(order, row, floor):
    """The chord's bass (its root, or the note under its slash) as a note number at or above `floor`."""
    return lowest(bass_class(chord_name(order, row)), floor)


# Open voicing: every chord is spread over three voices (a channel each): the
# lowest in the octave from C-3, the middle one a fourth to an octave above
# it, the top one a minor third to a major sixth above that, more than an
# octave from the lowest and no higher than E-5, under the lead. Of the
# voicings that hold the chord's three notes (a suspended chord's root and
# fifth: its fourth and third belong to the melody), each chord takes the one
# that moves least from the chord before (a common tone holds, the others
# step), pulled slightly towards VOICING_CENTRE so that the voicing does not
# wander off, and rather with the root or fifth than the third at the bottom.
LOWEST_VOICE = note("C-3")
TOP_VOICE = note("E-5")
VOICING_CENTRE = note("D-4")
CENTRE_PULL = 0.3        # semitones of movement one semitone off the centre is worth
THIRD_BELOW = 6.0        # semitones of movement a third in the lowest voice is worth
SEVENTH_BELOW = 24.0     # and a seventh there: a tritone over it on every beat
SPREAD = 13              # semitones at least from the lowest voice to the top one


def pitch_class(number):
    """The pitch class of an XM note (note 1 is C-0)."""
    return (number - 1) % 12


def voicings(name):
    """Every open voicing (lowest, middle, top) of a chord."""
    root, shape = parse_chord(name)
    picked = DIMINISHED_VOICED if shape == CHORD_SHAPES["dim7"] else SEVENTH_VOICED
    triad = shape if len(shape) == 3 else tuple(shape[i] for i in picked)
    tones = {(root + interval) % 12 for interval in triad}
    needed = tones if shape != CHORD_SHAPES["sus4"] else {root, (root + 7) % 12}
    out = []
    for low in range(LOWEST_VOICE, LOWEST_VOICE + 12):
        for middle in range(low + 5, low + 13):
            for top in range(middle + 3, min(middle + 10, TOP_VOICE + 1)):
                notes = (low, middle, top)
                classes = {pitch_class(n) for n in notes}
                if classes == needed and top - low >= SPREAD:
                    out.append(notes)
    return out


def voice_leading():
    """The voicing of every row of the song, in playing order: [order][row] -> (lowest, middle, top)."""
    plan, previous, held, choice = [], None, None, None
    for order in range(len(PLAN)):
        rows = []
        for row in range(ROWS):
            name = chord_name(order, row)
            if name != held:
                root, triad = parse_chord(name)
                third = (root + triad[1]) % 12
                seventh = (root + triad[3]) % 12 if len(triad) == 4 else None

                def cost(notes):
                    moved = 0 if previous is None else sum(abs(a - b) for a, b in zip(notes, previous))
                    return (moved + CENTRE_PULL * abs(sum(notes) / 3 - VOICING_CENTRE)
                            + THIRD_BELOW * (pitch_class(notes[0]) == third and triad != CHORD_SHAPES["sus4"])
                            + SEVENTH_BELOW * (pitch_class(notes[0]) == seventh))
                choice = min(voicings(name), key=cost)
                previous, held = choice, name
            rows.append(choice)
        plan.append(rows)
    return plan


VOICED = voice_leading()


def chord_voicing(order, row, octave=0):
    """The open voicing of the chord at a row, `octave` octaves up."""
    return tuple(n + 12 * octave for n in VOICED[order][row])
