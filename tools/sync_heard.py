#!/usr/bin/env python3
"""When a burst is heard at a PulseAudio sink: records the sink's monitor and
tells, on the steady clock (CLOCK_MONOTONIC, time.monotonic()), the moment the
sink played the first loud sample.

    sync_heard.py SERVER SINK SECONDS

Prints, once the burst has been recorded and the clock settled, or when
SECONDS have passed without a burst:
    heard SECONDS SPREAD_SECONDS READINGS
    (or: heard none)
SPREAD is the range of the recording's own timing estimates (below).

How the recording's own latency is accounted for: every sample read from the
monitor was played by the sink a while before it reaches this reader (the
sink renders ahead, the monitor holds back what a rewind could still change,
the server sends in fragments). PulseAudio reports that delay for a
recording stream, with the sink's own latency taken into account for a
monitor: pa_simple_get_latency() is how long ago, on the sink's timeline, the
next sample to be read was played. After every read, the time the recording's
first sample was played is then
    now - latency - samples_read / rate
on the steady clock; those estimates agree within a fraction of a
millisecond, and their median, plus the burst's sample index over the rate,
is the moment the burst was heard. The reader asks for fragments of 2 ms.
This uses libpulse-simple through ctypes: Python's standard library alone.
"""

import array
import ctypes
import statistics
import sys
import time

RATE = 44100
CHANNELS = 2
FRAME_BYTES = 4                    # 16-bit stereo
READ_FRAMES = 88                   # 2 ms a read
LOUD = 2000                        # of 32767: the burst's square wave is far louder; silence is 0
SETTLE_READS = 500                 # timing estimates gathered after the burst, about a second
PA_STREAM_RECORD = 2
PA_SAMPLE_S16LE = 3
NO_LIMIT = 0xFFFFFFFF


class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]


class BufferAttr(ctypes.Structure):
    _fields_ = [("maxlength", ctypes.c_uint32), ("tlength", ctypes.c_uint32), ("prebuf", ctypes.c_uint32),
                ("minreq", ctypes.c_uint32), ("fragsize", ctypes.c_uint32)]


def open_monitor(server, sink):
    simple = ctypes.CDLL("libpulse-simple.so.0")
    simple.pa_simple_new.restype = ctypes.c_void_p
    simple.pa_simple_new.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                                     ctypes.c_char_p, ctypes.POINTER(SampleSpec), ctypes.c_void_p,
                                     ctypes.POINTER(BufferAttr), ctypes.POINTER(ctypes.c_int)]
    simple.pa_simple_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                      ctypes.POINTER(ctypes.c_int)]
    simple.pa_simple_get_latency.restype = ctypes.c_uint64
    simple.pa_simple_get_latency.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
    simple.pa_simple_free.argtypes = [ctypes.c_void_p]
    spec = SampleSpec(PA_SAMPLE_S16LE, RATE, CHANNELS)
    attr = BufferAttr(NO_LIMIT, NO_LIMIT, NO_LIMIT, NO_LIMIT, READ_FRAMES * FRAME_BYTES)
    error = ctypes.c_int(0)
    handle = simple.pa_simple_new(server.encode(), b"sync_heard", PA_STREAM_RECORD, (sink + ".monitor").encode(),
                                  b"monitor", ctypes.byref(spec), None, ctypes.byref(attr), ctypes.byref(error))
    if not handle:
        raise SystemExit("sync_heard: cannot record %s.monitor (error %d)" % (sink, error.value))
    return simple, handle


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[4], file=sys.stderr)
        return 2
    server, sink, limit = argv[1], argv[2], float(argv[3])
    simple, handle = open_monitor(server, sink)
    buffer = ctypes.create_string_buffer(READ_FRAMES * FRAME_BYTES)
    error = ctypes.c_int(0)
    deadline = time.monotonic() + limit
    frames_read = 0
    onset = None
    starts = []          # estimates of when the recording's first sample was played
    after_onset = 0
    while time.monotonic() < deadline and after_onset < SETTLE_READS:
        if simple.pa_simple_read(handle, buffer, len(buffer), ctypes.byref(error)) < 0:
            raise SystemExit("sync_heard: the recording failed (error %d)" % error.value)
        samples = array.array("h", buffer.raw)
        if onset is None:
            for index, value in enumerate(samples):
                if abs(value) >= LOUD:
                    onset = frames_read + index // CHANNELS
                    break
        frames_read += READ_FRAMES
        latency = simple.pa_simple_get_latency(handle, ctypes.byref(error)) / 1e6
        starts.append(time.monotonic() - latency - frames_read / RATE)
        after_onset += onset is not None
    simple.pa_simple_free(handle)
    if onset is None:
        print("heard none")
        return 1
    # The estimates from the stream's first moments come before PulseAudio
    # has timing information; those from around the burst and after are used.
    recent = starts[-2 * SETTLE_READS:]
    start = statistics.median(recent)
    print("heard %.6f %.6f %d" % (start + onset / RATE, max(recent) - min(recent), len(recent)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
