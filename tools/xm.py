"""A small writer for FastTracker 2 Extended Modules (XM 1.04).

Cells are (note, instrument, volume, effect, parameter); None or 0 means empty.
Notes count from 1 (C-0) to 96; 97 is key-off.
"""
import struct

KEY_OFF = 97
HEADER_SIZE = 276
INSTRUMENT_HEADER_SIZE = 263
SAMPLE_HEADER_SIZE = 40
LOOP_FORWARD = 1
NOTE_NAMES = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6,
              "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def note(name):
    """'C-4', 'F#3' or 'off' to an XM note number."""
    if name == "off":
        return KEY_OFF
    pitch, octave = name[:-1].rstrip("-"), int(name[-1])
    return 12 * octave + NOTE_NAMES[pitch] + 1


def fixed_text(text, length):
    data = text.encode("ascii")
    if len(data) > length:
        raise ValueError("text too long: %r" % text)
    return data + b"\0" * (length - len(data))


def pack_cell(cell):
    fields = list(cell or ()) + [0] * (5 - len(cell or ()))
    fields = [value or 0 for value in fields]
    present = [value != 0 for value in fields]
    if all(present):
        return bytes(fields)
    out = bytearray([0x80 | sum(1 << bit for bit, here in enumerate(present) if here)])
    out += bytes(value for value, here in zip(fields, present) if here)
    return bytes(out)


def pack_pattern(rows):
    data = b"".join(pack_cell(cell) for row in rows for cell in row)
    return struct.pack("<IBHH", 9, 0, len(rows), len(data)) + data


def delta_encode(samples):
    out, previous = bytearray(), 0
    for value in samples:
        out.append((value - previous) & 0xFF)
        previous = value
    return bytes(out)


def pack_instrument(inst):
    """inst: dict with name, sample (list of signed 8-bit ints), volume, loop,
    relative_note, finetune, envelope (list of (tick, value)), fadeout."""
    envelope = inst.get("envelope") or []
    points = b"".join(struct.pack("<HH", tick, value) for tick, value in envelope)
    points += b"\0" * (48 - len(points))
    sample = inst["sample"]
    header = struct.pack("<I", INSTRUMENT_HEADER_SIZE) + fixed_text(inst["name"], 22)
    header += struct.pack("<BH", 0, 1)
    header += struct.pack("<I", SAMPLE_HEADER_SIZE) + b"\0" * 96
    header += points + b"\0" * 48
    header += struct.pack("<BB", len(envelope), 0)
    header += struct.pack("<BBBBBB", 0, 0, 0, 0, 0, 0)
    header += struct.pack("<BB", 1 if envelope else 0, 0)
    header += struct.pack("<BBBB", 0, 0, 0, 0)
    header += struct.pack("<H", inst.get("fadeout", 0))
    header += b"\0" * 22
    assert len(header) == INSTRUMENT_HEADER_SIZE
    loop = inst.get("loop", False)
    sample_header = struct.pack("<III", len(sample), 0, len(sample) if loop else 0)
    sample_header += struct.pack("<BbBBbB", inst.get("volume", 64), inst.get("finetune", 0),
                                 LOOP_FORWARD if loop else 0, 128,
                                 inst.get("relative_note", 0), 0)
    sample_header += fixed_text("", 22)
    assert len(sample_header) == SAMPLE_HEADER_SIZE
    return header + sample_header + delta_encode(sample)


def write_module(path, title, tracker, orders, restart, channels, patterns, instruments,
                 speed, tempo):
    header = b"Extended Module: " + fixed_text(title, 20) + b"\x1a" + fixed_text(tracker, 20)
    header += struct.pack("<HIHHHHHHHH", 0x0104, HEADER_SIZE, len(orders), restart, channels,
                          len(patterns), len(instruments), 1, speed, tempo)
    header += bytes(orders) + b"\0" * (256 - len(orders))
    assert len(header) == 60 + HEADER_SIZE
    body = b"".join(pack_pattern(rows) for rows in patterns)
    body += b"".join(pack_instrument(inst) for inst in instruments)
    with open(path, "wb") as out:
        out.write(header + body)
    return len(header) + len(body)
