"""The chord plan and the voicing of every chord."""
from .layout import BAR, HALF_BAR, ROWS
from .xm import note

PITCH_CLASSES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORD_SHAPES = {"": (0, 4, 7), "m": (0, 3, 7), "sus4": (0, 5, 7)}

# One string per order: two bars split by "|"; a bar of two chords changes at its half.
PLAN = [
    "Dm | Bb",          # 0  intro: pads out of silence, the hook's call on a bell
    "Gm | Asus4 A",     # 1  intro: kick, bass and hats come in; a snare build and a swell
    "Dm | Bb",          # 2  the drop: the hook's call on the full beat
    "Dm | C", "Bb | A", "Bb | C",                       # 3-5   verse
    "Gm | Bb", "F | Asus4 A",                           # 6-7   breakdown (no kick, no hats) and its build
    "Dm | Bb", "F | C", "Dm | Bb", "Gm | Asus4 A",      # 8-11  chorus: call, answer, call, second answer
    "Bb | F", "Gm | Dm",                                # 12-13 bridge: the song's deepest drop
    "Bb | C",                                           # 14    the way back
    "Dm | Dm", "Bb | B",                                # 15-16 break and riser
    "Em | C", "G | D", "Em | C", "Am | Bsus4 B",        # 17-20 last chorus, in E minor: the hook
    "Em | C", "G | D", "Em | C", "Am | Bsus4 B",        # 21-24 and its payoff, a new answer
    "Em | C B", "Em | Em",                              # 25-26 the last chord, a cadence, the final hit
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
SPREAD = 13              # semitones at least from the lowest voice to the top one


def pitch_class(number):
    """The pitch class of an XM note (note 1 is C-0)."""
    return (number - 1) % 12


def voicings(name):
    """Every open voicing (lowest, middle, top) of a chord."""
    root, triad = parse_chord(name)
    tones = {(root + interval) % 12 for interval in triad}
    needed = tones if triad != CHORD_SHAPES["sus4"] else {root, (root + 7) % 12}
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

                def cost(notes):
                    moved = 0 if previous is None else sum(abs(a - b) for a, b in zip(notes, previous))
                    return (moved + CENTRE_PULL * abs(sum(notes) / 3 - VOICING_CENTRE)
                            + THIRD_BELOW * (pitch_class(notes[0]) == third and triad != CHORD_SHAPES["sus4"]))
                choice = min(voicings(name), key=cost)
                previous, held = choice, name
            rows.append(choice)
        plan.append(rows)
    return plan


VOICED = voice_leading()


def chord_voicing(order, row, octave=0):
    """The open voicing of the chord at a row, `octave` octaves up."""
    return tuple(n + 12 * octave for n in VOICED[order][row])
