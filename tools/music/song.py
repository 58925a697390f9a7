"""Every order's pattern, in playing order, and the stop at the end."""
from .arrangement import chorus, climb, drop, intro, verse
from .finale import climax, outro
from .layers import other_vowel, swing
from .middle import broken, dark
from .harmony import chord_tones, pitch_class
from .instruments import DEFAULT_VOLUME
from .layout import (ARP, BASS, CHANNELS, CYMBALS, DOUBLES, DRUM_INSTRUMENTS, ECHO, EXTRA, HALL_A, HALL_B,
                     HATS, LEAD, OUTRO_START, PAD, PAD_RIGHT, RIDE, ROWS, SET_SPEED, SNARES, STABS, VOX)
from .mix import backbeat_rooms, dip_under_kicks, double_the_vox, duck_under_kicks, hats_under_kicks
from .writing import Pattern
from .xm import KEY_OFF

SECTIONS = ([intro] * 2 + [drop] + [verse] * 4 + [chorus] * 4 + [dark] * 4 + [climb] * 2 + [broken] * 4 + [climax] * 4
            + [outro] * 2)
SWUNG = range(0, 7)      # the opening shuffles: intro, drop and verse
SPOKEN = range(SWUNG.stop, OUTRO_START)   # where the hook's repeated notes turn the vox's vowel
SWUNG_CHANNELS = (LEAD, ECHO, EXTRA, HATS, SNARES, BASS, RIDE, HALL_A, HALL_B, ARP) + STABS + DOUBLES
STOP_CHANNEL = CYMBALS
# A pad's common tone ties over a change of chord.
HELD_OVER = (PAD, PAD_RIGHT)


def end_notes(patterns):
    """Key-off every pitched note still sounding where its chord ends; a pad
    voice or the last chorus's lead whose note the next chord holds too (a
    common tone) rings on."""
    for channel in range(CHANNELS):
        pitch, instrument = None, 0
        previous = None
        for pattern in patterns:
            for row in range(ROWS):
                cell = pattern.cells[row][channel]
                tones = chord_tones(pattern.order, row)
                if (pitch is not None and tones != previous and cell[0] == 0
                        and (instrument not in HELD_OVER or pitch_class(pitch) not in tones)):
                    cell[0] = KEY_OFF
                if cell[0] == KEY_OFF:
                    pitch = None
                elif cell[0]:
                    instrument = cell[1] or instrument
                    pitch = None if instrument in DRUM_INSTRUMENTS else cell[0]
                previous = tones


def compose(kit):
    """Every order's pattern, in playing order, for the instruments `kit`.
    The song stops by F00 on its very last row; nothing touches the global
    volume: the last chord dies away by the instruments' own release."""
    DEFAULT_VOLUME.update({number: inst.get("volume", 64) for number, inst in enumerate(kit, start=1)})
    patterns = []
    for order, section in enumerate(SECTIONS):
        pattern = Pattern(order)
        section(pattern, order)
        patterns.append(pattern)
    end_notes(patterns)
    other_vowel(patterns, SPOKEN, kit[VOX - 1]["chop"])
    duck_under_kicks(patterns)
    dip_under_kicks(patterns)
    hats_under_kicks(patterns)
    backbeat_rooms(patterns)
    double_the_vox(patterns)
    swing(patterns, SWUNG, SWUNG_CHANNELS, repanned=STABS + (EXTRA,))
    patterns[-1].put(ROWS - 1, STOP_CHANNEL, effect=SET_SPEED, parameter=0x00)
    return patterns
