"""Reads back what a FastTracker 2 module (XM 1.04) plays: its order list,
pattern cells and each instrument's first sample header; and writes a copy
of it with some cells emptied, to render parts of the mix on their own.
Written apart from the generator's writer so that the checks do not share its
mistakes."""
import struct

KEY_OFF = 97
ROWS_IN_A_PATTERN = 64
HEADER_START = 60   # the header-size field; the header counts from here


class Module:
    """The parts of an XM file the music checks need."""

    def __init__(self, data):
        if data[:17] != b"Extended Module: ":
            raise ValueError("not an XM module")
        header_size, = struct.unpack_from("<I", data, HEADER_START)
        (song_length, self.restart, self.channels, pattern_count, instrument_count,
         self.flags, self.speed, self.tempo) = struct.unpack_from("<8H", data, HEADER_START + 4)
        self.orders = list(data[HEADER_START + 20:HEADER_START + 20 + song_length])
        at = HEADER_START + header_size
        self.header = data[:at]
        self.patterns = []
        for _ in range(pattern_count):
            length, _, rows, packed = struct.unpack_from("<IBHH", data, at)
            at += length
            self.patterns.append(self._unpack(data[at:at + packed], rows))
            at += packed
        self.instrument_data = data[at:]
        self.instruments = []
        for _ in range(instrument_count):
            at = self._read_instrument(data, at)

    def _unpack(self, data, rows):
        """Packed pattern data to rows of (note, instrument, volume, effect, parameter)."""
        cells, at = [], 0
        for _ in range(rows * self.channels):
            first = data[at]
            if first & 0x80:
                at += 1
                fields = []
                for bit in range(5):
                    fields.append(data[at] if first & (1 << bit) else 0)
                    at += 1 if first & (1 << bit) else 0
            else:
                fields = list(data[at:at + 5])
                at += 5
            cells.append(tuple(fields))
        return [cells[r * self.channels:(r + 1) * self.channels] for r in range(rows)]

    def _read_instrument(self, data, at):
        """Reads one instrument and its samples; returns where the next one starts."""
        size, = struct.unpack_from("<I", data, at)
        name = data[at + 4:at + 26].rstrip(b"\0").decode("ascii", "replace")
        samples, = struct.unpack_from("<H", data, at + 27)
        info = {"name": name, "volume_envelope": False, "relative_note": 0, "looped": False, "volume": 0,
                "fadeout": 0}
        if samples == 0:
            self.instruments.append(info)
            return at + size
        sample_header_size, = struct.unpack_from("<I", data, at + 29)
        info["volume_envelope"] = bool(data[at + 233] & 1)
        info["fadeout"], = struct.unpack_from("<H", data, at + 239)
        at += size
        total = 0
        for index in range(samples):
            length, _, loop_length = struct.unpack_from("<III", data, at)
            if index == 0:
                info["volume"] = data[at + 12]
                info["relative_note"] = struct.unpack_from("<b", data, at + 16)[0]
                info["looped"] = bool(data[at + 14] & 3) and loop_length > 0
            total += length   # in bytes, for 8- and 16-bit samples alike
            at += sample_header_size
        self.instruments.append(info)
        return at + total

    def cells_in_play_order(self):
        """(order, row, cells of that row) for the whole song."""
        for order, pattern in enumerate(self.orders):
            for row, cells in enumerate(self.patterns[pattern]):
                yield order, row, cells


def pack_cell(cell):
    """One cell in FT2's packed form: a byte naming the fields present, then those fields."""
    present = [value != 0 for value in cell]
    if all(present):
        return bytes(cell)
    return bytes([0x80 | sum(1 << bit for bit, here in enumerate(present) if here)]
                 + [value for value, here in zip(cell, present) if here])


def write_without(module, path, dropped):
    """Write `module` to `path` with every cell for which
    dropped(order, row, channel, instrument) holds emptied, where instrument
    is the one the channel is playing (a cell with a note but no instrument
    number plays the last one given). Key-offs, slides and effects go with
    the note they act on; the instruments and the header stay as they are."""
    playing = [0] * module.channels
    kept = [None] * len(module.patterns)
    for order, number in enumerate(module.orders):
        rows = []
        for row, cells in enumerate(module.patterns[number]):
            out = []
            for channel, cell in enumerate(cells):
                if cell[1] and cell[0] != KEY_OFF:
                    playing[channel] = cell[1]
                out.append((0, 0, 0, 0, 0) if dropped(order, row, channel, playing[channel]) else cell)
            rows.append(out)
        kept[number] = rows
    body = b""
    for rows in kept:
        packed = b"".join(pack_cell(cell) for row in rows for cell in row)
        body += struct.pack("<IBHH", 9, 0, len(rows), len(packed)) + packed
    with open(path, "wb") as out:
        out.write(module.header + body + module.instrument_data)


def load(path):
    """The module at `path`."""
    with open(path, "rb") as f:
        return Module(f.read())
