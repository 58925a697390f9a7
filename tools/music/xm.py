"""A small writer for FastTracker 2 Extended Modules (XM 1.04).

Cells are (note, instrument, volume, effect, parameter); None or 0 means empty.
Notes count from 1 (C-0) to 96; 97 is key-off.
"""
import struct

KEY_OFF = 97
HEADER_SIZE = 276
INSTRUMENT_HEADER_SIZE = 263
SAMPLE_HEADER_SIZE = 40
ENVELOPE_POINTS = 12
LOOP_FORWARD, LOOP_PINGPONG = 1, 2
SIXTEEN_BIT = 0x10
ENVELOPE_ON, ENVELOPE_SUSTAIN, ENVELOPE_LOOP = 1, 2, 4
CENTRE = 128
NOTE_NAMES = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6,
              "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def note(name):
    """'C-4', 'F#3', 'Bb5' or 'off' to an XM note number."""
    if name == "off":
        return KEY_OFF
    pitch, octave = name[:-1].rstrip("-"), int(name[-1])
    flat = len(pitch) == 2 and pitch[1] == "b"
    return 12 * octave + NOTE_NAMES[pitch[0] if flat else pitch] - flat + 1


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


def delta_encode(samples, bits=8):
    """Sample values as FT2 stores them: each one the difference to the last."""
    out, previous = bytearray(), 0
    for value in samples:
        if bits == 16:
            out += struct.pack("<H", (value - previous) & 0xFFFF)
        else:
            out.append((value - previous) & 0xFF)
        previous = value
    return bytes(out)


def pack_envelope(points):
    """Up to twelve (tick, value) points, padded to the header's fixed 48 bytes."""
    if len(points) > ENVELOPE_POINTS:
        raise ValueError("an envelope holds at most %d points" % ENVELOPE_POINTS)
    data = b"".join(struct.pack("<HH", tick, value) for tick, value in points)
    return data + b"\0" * (4 * ENVELOPE_POINTS - len(data))


def envelope_flags(points, sustain, loop):
    """The envelope type byte: on when it has points, plus sustain and loop."""
    if not points:
        return 0
    return ENVELOPE_ON | (ENVELOPE_SUSTAIN if sustain is not None else 0) | (ENVELOPE_LOOP if loop else 0)


def pack_instrument(inst):
    """inst: dict with name, sample (list of signed ints), bits (8 or 16),
    volume, panning, loop (True for the whole sample, or (start, length) in
    sample frames; played forwards and backwards in turn when pingpong is true),
    relative_note, finetune, envelope and pan_envelope (lists
    of (tick, value)) with their sustain point index and loop (first, last)
    point indices, vibrato (type, sweep, depth, rate) and fadeout."""
    envelope = inst.get("envelope") or []
    pan_envelope = inst.get("pan_envelope") or []
    sustain, loop_points = inst.get("sustain"), inst.get("envelope_loop")
    pan_sustain, pan_loop = inst.get("pan_sustain"), inst.get("pan_envelope_loop")
    sample, bits = inst["sample"], inst.get("bits", 8)
    header = struct.pack("<I", INSTRUMENT_HEADER_SIZE) + fixed_text(inst["name"], 22)
    header += struct.pack("<BH", 0, 1)
    header += struct.pack("<I", SAMPLE_HEADER_SIZE) + b"\0" * 96
    header += pack_envelope(envelope) + pack_envelope(pan_envelope)
    header += struct.pack("<BB", len(envelope), len(pan_envelope))
    header += struct.pack("<BBB", sustain or 0, *(loop_points or (0, 0)))
    header += struct.pack("<BBB", pan_sustain or 0, *(pan_loop or (0, 0)))
    header += struct.pack("<BB", envelope_flags(envelope, sustain, loop_points),
                          envelope_flags(pan_envelope, pan_sustain, pan_loop))
    header += struct.pack("<BBBB", *inst.get("vibrato", (0, 0, 0, 0)))
    header += struct.pack("<H", inst.get("fadeout", 0))
    header += b"\0" * 22
    assert len(header) == INSTRUMENT_HEADER_SIZE
    loop = inst.get("loop", False)
    if loop is True:
        loop = (0, len(sample))
    width = bits // 8  # FT2 counts sample lengths and loops in bytes
    loop_start, loop_length = loop or (0, 0)
    kind = LOOP_PINGPONG if inst.get("pingpong") else LOOP_FORWARD
    sample_type = (kind if loop else 0) | (SIXTEEN_BIT if bits == 16 else 0)
    sample_header = struct.pack("<III", len(sample) * width, loop_start * width, loop_length * width)
    sample_header += struct.pack("<BbBBbB", inst.get("volume", 64), inst.get("finetune", 0),
                                 sample_type, inst.get("panning", CENTRE),
                                 inst.get("relative_note", 0), 0)
    sample_header += fixed_text("", 22)
    assert len(sample_header) == SAMPLE_HEADER_SIZE
    return header + sample_header + delta_encode(sample, bits)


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
