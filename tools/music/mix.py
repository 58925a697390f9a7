"""The mix's sidechain: the bass, the chords and the second voice drop under
each kick and swell back, so that the kick's first 60 ms stand over them.
The melody (the lead and its echo) only dips for the kick's first tick, so
that the beater's click is heard through it: ducked for longer, its on-beat
notes would start quietly and the line would pump."""
import math

from .instruments import DEFAULT_VOLUME
from .layout import BASS, ECHO, EXTRA, HAT, HATS, KICK, KICKS, LEAD, PADS, ROWS, SPEED, STABS, vol, vol_slide
from .xm import KEY_OFF

DUCKED = (BASS, EXTRA) + PADS + STABS
DUCK_DEPTH = 0.3         # of a voice's level on a kick's row (10 dB down)...
DUCK_RISE = 2            # ...back to it over the next two rows (120 ms)
LAST_DUCKED_ORDER = 24   # the final hit rings at full level
SET_FIRST, SET_LAST = 0x10, 0x50
SLIDE_DOWN, SLIDE_UP = 0x60, 0x70


def set_volume(cell):
    """The volume a cell's volume column sets, or None."""
    return cell[2] - SET_FIRST if SET_FIRST <= cell[2] <= SET_LAST else None


def slid(level, cell):
    """A channel's volume after a row's volume-column slide (on every tick but the first)."""
    kind, amount = cell[2] & 0xF0, cell[2] & 0x0F
    if kind == SLIDE_DOWN:
        return max(0, level - amount * (SPEED - 1))
    if kind == SLIDE_UP:
        return min(64, level + amount * (SPEED - 1))
    return level


def duck_under_kicks(patterns):
    """On every kick's row up to LAST_DUCKED_ORDER, set each ducked voice that
    is sounding to DUCK_DEPTH of its level, and slide it back over the next
    DUCK_RISE rows, where its volume column is free. The voice's level is
    followed from its notes, volumes and slides as the player keeps it."""
    for channel in DUCKED:
        level, sounding = 0, False
        for pattern in patterns:
            for row in range(ROWS):
                cell = pattern.cells[row][channel]
                if cell[0] == KEY_OFF:
                    sounding = False
                elif cell[0] and cell[1]:
                    sounding = True
                    level = set_volume(cell) if set_volume(cell) is not None else DEFAULT_VOLUME[cell[1]]
                elif set_volume(cell) is not None:
                    level = set_volume(cell)
                kicked = pattern.cells[row][KICKS][1] == KICK and pattern.order <= LAST_DUCKED_ORDER
                after = [pattern.cells[r][channel] for r in range(row + 1, min(ROWS, row + 1 + DUCK_RISE))]
                free = len(after) == DUCK_RISE and all(c[0] == 0 and c[2] == 0 for c in after)
                if kicked and sounding and level > 1 and free and (cell[2] == 0 or set_volume(cell) is not None):
                    ticks = DUCK_RISE * (SPEED - 1)
                    step = min(15, math.ceil(level * (1 - DUCK_DEPTH) / ticks))
                    low = max(1, level - step * ticks)
                    cell[2] = vol(low)
                    for later in after:
                        later[2] = vol_slide(step)
                    level = low   # the rows after slide it back up as they are followed
                    continue
                level = slid(level, cell)


HAT_UNDER_KICK = 20      # the most a closed hat struck with a kick plays at


def hats_under_kicks(patterns):
    """A closed hat struck on a kick's row plays soft: the kick has the beat,
    and their crests together would set the mix's headroom."""
    for pattern in patterns:
        for row in range(ROWS):
            hat = pattern.cells[row][HATS]
            if pattern.cells[row][KICKS][1] != KICK or hat[1] != HAT:
                continue
            level = set_volume(hat) if set_volume(hat) is not None else DEFAULT_VOLUME[HAT]
            hat[2] = vol(min(level, HAT_UNDER_KICK))


DIPPED = (LEAD, ECHO)
DIP_DEPTH = 0.5          # of the melody's level on a kick's first tick (6 dB down)...
VOLUME_SLIDE = 0xA       # ...back to it by an Axy slide over the row's other ticks (40 ms)


def dip_under_kicks(patterns):
    """On every kick's row up to LAST_DUCKED_ORDER, set the melody's volume to
    DIP_DEPTH of its level and slide it back within the row, where the row's
    effect column is free. The level is followed as duck_under_kicks does."""
    for channel in DIPPED:
        level, sounding = 0, False
        for pattern in patterns:
            for row in range(ROWS):
                cell = pattern.cells[row][channel]
                if cell[0] == KEY_OFF:
                    sounding = False
                elif cell[0] and cell[1]:
                    sounding = True
                    level = set_volume(cell) if set_volume(cell) is not None else DEFAULT_VOLUME[cell[1]]
                elif set_volume(cell) is not None:
                    level = set_volume(cell)
                kicked = pattern.cells[row][KICKS][1] == KICK and pattern.order <= LAST_DUCKED_ORDER
                free = cell[3] == 0 and cell[4] == 0 and (cell[2] == 0 or set_volume(cell) is not None)
                if kicked and sounding and level > 1 and free:
                    step = min(15, math.ceil(level * (1 - DIP_DEPTH) / (SPEED - 1)))
                    cell[2] = vol(max(1, level - step * (SPEED - 1)))
                    cell[3], cell[4] = VOLUME_SLIDE, step << 4
                    continue
                level = slid(level, cell)
