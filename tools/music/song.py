"""Every order's pattern, in playing order, and the fade at the end."""
from .arrangement import breakdown, bridge, chorus, drop, intro, solo, verse
from .effects import sounding
from .finale import break_and_riser, climax, outro
from .harmony import chord_name
from .instruments import DEFAULT_VOLUME
from .layout import CHANNELS, CYMBALS, DRUM_INSTRUMENTS, GLOBAL_SLIDE, ROWS, SET_SPEED, SPEED
from .writing import Pattern
from .xm import KEY_OFF


SECTIONS = ([intro] * 2 + [drop] + [verse] * 4 + [breakdown] * 2 + [chorus] * 4 + [solo] * 2
            + [bridge] * 4 + [break_and_riser] * 2 + [climax] * 4 + [outro] * 2)

FADE_FROM, FADE_TO = (25, 8), (26, 56)   # (order, row): the global volume falls from 64 to 0
FADE_CHANNEL = CYMBALS


def fade(patterns):
    """Global-volume slides (H01, 2 a row at speed 3) spread evenly from
    FADE_FROM to FADE_TO, so the volume falls in a straight line, and F00 at
    the very end."""
    first = FADE_FROM[0] * ROWS + FADE_FROM[1]
    span = FADE_TO[0] * ROWS + FADE_TO[1] - first
    slides = 64 // (SPEED - 1)
    for k in range(slides):
        at = first + (k * span) // (slides - 1)
        patterns[at // ROWS].put(at % ROWS, FADE_CHANNEL, effect=GLOBAL_SLIDE, parameter=0x01)
    patterns[-1].put(ROWS - 1, FADE_CHANNEL, effect=SET_SPEED, parameter=0x00)


def end_notes(patterns):
    """Key-off every pitched note still sounding where its chord ends."""
    for channel in range(CHANNELS):
        sounding, previous, instrument = False, None, 0
        for pattern in patterns:
            for row in range(ROWS):
                cell = pattern.cells[row][channel]
                name = chord_name(pattern.order, row)
                if sounding and name != previous and cell[0] == 0:
                    cell[0] = KEY_OFF
                if cell[0] == KEY_OFF:
                    sounding = False
                elif cell[0]:
                    instrument = cell[1] or instrument
                    sounding = instrument not in DRUM_INSTRUMENTS
                previous = name


def compose(kit):
    """Every order's pattern, in playing order, for the instruments `kit`."""
    DEFAULT_VOLUME.update({number: inst.get("volume", 64) for number, inst in enumerate(kit, start=1)})
    patterns = []
    for order, section in enumerate(SECTIONS):
        pattern = Pattern(order)
        section(pattern, order)
        patterns.append(pattern)
    fade(patterns)
    end_notes(patterns)
    return patterns
