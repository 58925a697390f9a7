"""The mix's sidechain: the bass, the chords and the second voice drop under
each kick and swell back, so that the kick's first 60 ms stand over them.
The melody (the lead and its echo) only dips for the kick's first tick, so
that the beater's click is heard through it: ducked for longer, its on-beat
notes would start quietly and the line would pump."""
import math

from .instruments import DEFAULT_VOLUME
from .layout import (ARP, BASS, SUB, CLAP, COUNTER_LINE, DOUBLES, ECHO, EXTRA, HAT, HATS, KICK, KICKS, LEAD, PADS,
                     ROOMS, ROOM_TAIL_LEFT, ROOM_TAIL_RIGHT, ROWS, SNARE, SNARES, SPEED, STABS, STEP, VOX, VOX_LEFT,
                     VOX_RIGHT, vol, vol_slide)
from .xm import KEY_OFF

DUCKED = (BASS, EXTRA, SUB, ARP, COUNTER_LINE) + PADS + STABS
DUCK_DEPTH = 0.4         # of a voice's level on a kick's row (8 dB down)...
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


def struck(level, sounding, cell):
    """A channel's level and whether it sounds after a row's key-off, note or
    volume, before the row's slide, as the player keeps them."""
    volume = set_volume(cell)
    if cell[0] == KEY_OFF:
        return level, False
    if cell[0] and cell[1]:
        return (DEFAULT_VOLUME[cell[1]] if volume is None else volume), True
    return (level if volume is None else volume), sounding


def duck_under_kicks(patterns):
    """On every kick's row up to LAST_DUCKED_ORDER, set each ducked voice that
    is sounding to DUCK_DEPTH of its level (to the nearest whole step of a
    row's slide), and slide it back to that level over the next DUCK_RISE
    rows, where its volume column is free, faster at first. The voice's level is
    followed from its notes, volumes and slides as the player keeps it."""
    for channel in DUCKED:
        level, sounding = 0, False
        for pattern in patterns:
            for row in range(ROWS):
                cell = pattern.cells[row][channel]
                level, sounding = struck(level, sounding, cell)
                kicked = pattern.cells[row][KICKS][1] == KICK and pattern.order <= LAST_DUCKED_ORDER
                after = [pattern.cells[r][channel] for r in range(row + 1, min(ROWS, row + 1 + DUCK_RISE))]
                free = len(after) == DUCK_RISE and all(c[0] == 0 and c[2] == 0 for c in after)
                per_row = SPEED - 1
                rise = per_row * min(round(level * (1 - DUCK_DEPTH) / per_row), (level - 1) // per_row)
                if kicked and sounding and rise > 0 and free and (cell[2] == 0 or set_volume(cell) is not None):
                    low = level - rise
                    cell[2] = vol(low)
                    left = level - low
                    for k, later in enumerate(after):
                        step = min(15, math.ceil(left / per_row / (len(after) - k)))
                        if step:
                            later[2] = vol_slide(step)
                        left -= step * per_row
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
VOLUME_SLIDE = 0xA       # ...back to it by an Axy slide over the row's other ticks (40 ms);
BACKBEAT_DIP_ROWS = 2    # under the backbeat's clap or snare, back over two rows (100 ms)
BACKBEAT = 40            # the least volume of a snare or clap that is the backbeat, not a ghost note


def backbeat(pattern, row):
    """True when a snare or clap struck on a row is a backbeat, not a ghost note."""
    cell = pattern.cells[row][SNARES]
    if not cell[0] or cell[0] == KEY_OFF or cell[1] not in (SNARE, CLAP):
        return False
    level = set_volume(cell)
    return (DEFAULT_VOLUME[cell[1]] if level is None else level) >= BACKBEAT


def dip_under_kicks(patterns):
    """On every kick's row up to LAST_DUCKED_ORDER, set the melody's volume to
    DIP_DEPTH of its level and slide it back within the row (over
    BACKBEAT_DIP_ROWS where the backbeat falls with the kick), where the
    effect column is free. The level is followed as duck_under_kicks does."""
    for channel in DIPPED:
        level, sounding = 0, False
        for pattern in patterns:
            dipped = set()
            for row in range(ROWS):
                cell = pattern.cells[row][channel]
                level, sounding = struck(level, sounding, cell)
                if row in dipped:
                    continue
                kicked = pattern.cells[row][KICKS][1] == KICK and pattern.order <= LAST_DUCKED_ORDER
                free = cell[3] == 0 and cell[4] == 0 and (cell[2] == 0 or set_volume(cell) is not None)
                if kicked and sounding and level > 1 and free:
                    later = [pattern.cells[r][channel] for r in range(row + 1, min(ROWS, row + BACKBEAT_DIP_ROWS))]
                    longer = backbeat(pattern, row) and all(not any(c) for c in later)
                    rows = 1 + len(later) if longer else 1
                    step = min(15, math.ceil(level * (1 - DIP_DEPTH) / (rows * (SPEED - 1))))
                    cell[2] = vol(max(1, level - step * rows * (SPEED - 1)))
                    for slide in [cell] + (later if longer else []):
                        slide[3], slide[4] = VOLUME_SLIDE, step << 4
                    dipped.update(range(row + 1, row + rows))
                    continue
                level = slid(level, cell)


ROOM_SHARE = 0.6         # the room's level against its hit's (4.4 dB under)


def backbeat_rooms(patterns):
    """Every backbeat on the grid (a snare or clap, not a ghost note) struck
    again as its room on the two room channels, one tail far left and
    another far right, which do not match: the room opens around the hit.
    Swung off-beats, struck late, are left dry."""
    for pattern in patterns:
        for row in range(0, ROWS, 2 * STEP):
            if not backbeat(pattern, row):
                continue
            cell = pattern.cells[row][SNARES]
            level = set_volume(cell)
            level = DEFAULT_VOLUME[cell[1]] if level is None else level
            for channel, instrument in zip(ROOMS, (ROOM_TAIL_LEFT, ROOM_TAIL_RIGHT)):
                pattern.play(row, channel, cell[0], instrument, level * ROOM_SHARE)


DOUBLE_SHARE = 0.42      # each double's level against the vox's (7.5 dB under)


def scaled_slide(amount):
    """A slide's per-tick step scaled to a double's level, at least one."""
    return max(1, round(amount * DOUBLE_SHARE)) if amount else 0


def double_the_vox(patterns):
    """Copy every note the vox sings on the lead's channel, with its glides,
    bends, falls and dips, onto the two doubles (a few cents either side,
    far left and far right) at DOUBLE_SHARE of its level: the line sung
    twice more, wide. Where the lead's channel takes another instrument the
    doubles let go."""
    singing = False
    for pattern in patterns:
        for row in range(ROWS):
            lead = pattern.cells[row][LEAD]
            if lead[1]:
                was, singing = singing, lead[1] == VOX
                if was and not singing:
                    for channel in DOUBLES:
                        pattern.off(row, channel)
            if not singing:
                continue
            for channel, instrument in zip(DOUBLES, (VOX_LEFT, VOX_RIGHT)):
                note, given, volume, effect, parameter = lead
                level = set_volume(lead)
                if level is not None:
                    volume = vol(level * DOUBLE_SHARE)
                elif volume & 0xF0 in (SLIDE_DOWN, SLIDE_UP):
                    volume = (volume & 0xF0) | scaled_slide(volume & 0x0F)
                if effect == VOLUME_SLIDE:
                    parameter = scaled_slide(parameter >> 4) << 4 | scaled_slide(parameter & 0x0F)
                pattern.cells[row][channel] = [note, instrument if given else 0, volume, effect, parameter]
