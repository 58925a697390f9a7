"""The chord plan and the voicing of every chord."""
from .layout import BAR, HALF_BAR, PAD_FIRST, ROWS, SHAPES, STAB_FIRST, STAB_SHAPES
from .xm import note


# --- Harmony ----------------------------------------------------------------

PITCH_CLASSES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "sus4": (0, 5, 7)}

# One string per order: two bars split by "|"; a bar of two chords changes at its half.
PLAN = [
    "Dm | Bb",          # 0  intro: pads out of silence, the hook's rhythm on a bell
    "Gm | Asus4 A",     # 1  intro: kick, bass and hats come in; a snare build and a swell
    "Dm | Bb",          # 2  the drop: the hook's first phrase on the full beat
    "Dm | C", "Bb | A", "Dm | C", "Bb | C",             # 3-6   verse
    "Gm | Bb", "F | Asus4 A",                           # 7-8   breakdown and build
    "Dm | Bb", "F | C", "Dm | Bb", "Gm | Asus4 A",      # 9-12  chorus
    "Dm | C", "Bb | A",                                 # 13-14 solo
    "Bb | F", "C | Dm", "Bb | F", "Gm | C",             # 15-18 bridge
    "Dm | Dm", "Bb | B",                                # 19-20 break and riser
    "Em | C", "G | D", "Em | C", "Am | Bsus4 B",        # 21-24 last chorus, in E minor
    "Em | Em", "Em | Em",                               # 25-26 the final hit rings out
]


def parse_chord(name):
    """'Bb', 'F#m', 'Asus4' to (root pitch class, intervals above the root)."""
    root, rest = PITCH_CLASSES[name[0]], name[1:]
    if rest[:1] in ("#", "b"):
        root += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return root % 12, CHORD_SHAPES[rest]


def chord_name(order, row):
    """The chord written for a row of an order."""
    bar = PLAN[order].split("|")[row // BAR].split()
    return bar[0] if len(bar) == 1 else bar[(row % BAR) // HALF_BAR]


def chord_tones(order, row):
    """Pitch classes of the chord at a row."""
    root, shape = parse_chord(chord_name(order, row))
    return {(root + interval) % 12 for interval in shape}


def lowest(tone, floor):
    """The lowest note of pitch class `tone` at or above the note `floor`."""
    return floor + (tone - floor + 1) % 12


def root_note(order, row, floor):
    """The chord's root as a note number at or above `floor`."""
    return lowest(parse_chord(chord_name(order, row))[0], floor)


# Voice leading: every chord is played in the inversion whose lowest note lies
# in the octave from VOICING_FLOOR and whose three notes move least from the
# chord before (a common tone holds, the others step), with a slight pull
# towards VOICING_CENTRE so that the voicing does not wander off.
VOICING_FLOOR, VOICING_CENTRE = note("G-3"), note("E-4")
CENTRE_PULL = 0.3        # semitones of movement one semitone off the centre is worth


def voicings(name):
    """(lowest note, shape index) for each voicing of a chord in the voicing octave;
    a suspended chord is voiced as its bare fifth, leaving the fourth and third to the melody."""
    root, triad = parse_chord(name)
    quality = {(0, 3, 7): "m", (0, 4, 7): ""}.get(triad, "5")
    out = []
    for index, (shape, inversion, _) in enumerate(SHAPES):
        if shape == quality:
            out.append((lowest((root + (triad[inversion] if quality != "5" else 0)) % 12, VOICING_FLOOR), index))
    return out


def voice_leading():
    """The voicing of every row of the song, in playing order: [order][row] -> (lowest note, shape index)."""
    plan, previous, held = [], None, None
    for order in range(len(PLAN)):
        rows = []
        for row in range(ROWS):
            name = chord_name(order, row)
            if name != held:
                def cost(candidate):
                    notes = [candidate[0] + i for i in SHAPES[candidate[1]][2][:3]]
                    moved = 0 if previous is None else sum(abs(a - b) for a, b in zip(notes, previous))
                    return moved + CENTRE_PULL * abs(sum(notes) / 3 - VOICING_CENTRE)
                choice = min(voicings(name), key=cost)
                previous = [choice[0] + i for i in SHAPES[choice[1]][2][:3]]
                held = name
            rows.append(choice)
        plan.append(rows)
    return plan


VOICED = voice_leading()


def chord_voicing(order, row, kind, octave=0):
    """(note, instrument) for the chord at a row: its voicing's lowest note,
    `octave` octaves from the voicing octave, on the pad or stab of its shape."""
    low, index = VOICED[order][row]
    if kind == "pad":
        return low + 12 * octave, PAD_FIRST + index
    if index not in STAB_SHAPES:
        raise ValueError("order %d row %d: no stab for shape %r" % (order, row, SHAPES[index][:2]))
    return low + 12 * octave, STAB_FIRST + STAB_SHAPES.index(index)
