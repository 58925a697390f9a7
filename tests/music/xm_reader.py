"""Reads back what a FastTracker 2 module (XM 1.04) plays: its order list,
pattern cells and each instrument's first sample header. Written apart from
the generator's writer so that the checks do not share its mistakes."""
import struct

KEY_OFF = 97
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
        self.patterns = []
        for _ in range(pattern_count):
            length, _, rows, packed = struct.unpack_from("<IBHH", data, at)
            at += length
            self.patterns.append(self._unpack(data[at:at + packed], rows))
            at += packed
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
        info = {"name": name, "volume_envelope": False, "relative_note": 0, "looped": False, "volume": 0}
        if samples == 0:
            self.instruments.append(info)
            return at + size
        sample_header_size, = struct.unpack_from("<I", data, at + 29)
        info["volume_envelope"] = bool(data[at + 233] & 1)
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


def load(path):
    """The module at `path`."""
    with open(path, "rb") as f:
        return Module(f.read())
