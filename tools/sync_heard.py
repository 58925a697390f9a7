#!/usr/bin/env python3
"""When a burst is heard at a PulseAudio sink, on the steady clock
(CLOCK_MONOTONIC: Python's time.monotonic(), C++'s std::chrono::steady_clock).

    sync_heard.py SERVER SINK SECONDS     records SINK's monitor until a burst
                                          has been heard and prints
                                            heard SECONDS SPREAD READINGS
                                          (or "heard none" after SECONDS)
    sync_heard.py --click SERVER          plays silence with one burst into the
                                          server's default sink and prints
                                            played SECONDS SPREAD READINGS
                                          placing it by its own latency: run
                                          beside the first, a check of it

SPREAD is the range of the timing estimates, in seconds (below).

How the recording's own latency is accounted for: every sample read from the
monitor was played by the sink a while before it reaches this reader (the
sink renders ahead, the monitor holds back what a rewind could still change,
the server sends in fragments). PulseAudio reports that delay for a recording
stream, with the sink's own latency taken into account for a monitor:
pa_simple_get_latency() is how long ago, on the sink's timeline, the next
sample to be read was played. After every read, the moment the recording's
first sample was played is then
    now - latency - samples_read / rate
on the steady clock; those estimates agree within a few milliseconds, and
their median, plus the burst's sample index over the rate, is the moment the
burst was heard. However late this reader wakes, the latency it is told is
that of the moment it asks. A playing client places its own samples the same
way from the other side (latency still to come instead of gone by), as the
demo's sound library does; the two agreed within 5 ms on the tests' null sink.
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
READ_FRAMES = 441                  # 10 ms a read or write: few wake-ups, little taken from the demo
FRAGMENT_FRAMES = 220              # what the server sends a recording at a time, 5 ms
LOUD = 2000                        # of 32767: a burst is far louder; the null sink's silence is 0
SETTLE_READS = 100                 # timing estimates gathered after the burst, a second
CLICK_AT_WRITE = 300               # the click's place in its stream, 3 s in
CLICK_WRITES = 400
CLICK_LEVEL = 8000
PLAYBACK_BUFFER_FRAMES = 4096      # what the clicking client asks the server to hold, 93 ms
PA_STREAM_PLAYBACK = 1
PA_STREAM_RECORD = 2
PA_SAMPLE_S16LE = 3
NO_LIMIT = 0xFFFFFFFF


class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]


class BufferAttr(ctypes.Structure):
    _fields_ = [("maxlength", ctypes.c_uint32), ("tlength", ctypes.c_uint32), ("prebuf", ctypes.c_uint32),
                ("minreq", ctypes.c_uint32), ("fragsize", ctypes.c_uint32)]


def open_stream(server, direction, device, attr):
    simple = ctypes.CDLL("libpulse-simple.so.0")
    simple.pa_simple_new.restype = ctypes.c_void_p
    simple.pa_simple_new.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                                     ctypes.c_char_p, ctypes.POINTER(SampleSpec), ctypes.c_void_p,
                                     ctypes.POINTER(BufferAttr), ctypes.POINTER(ctypes.c_int)]
    for name in ("pa_simple_read", "pa_simple_write"):
        getattr(simple, name).argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                          ctypes.POINTER(ctypes.c_int)]
    simple.pa_simple_get_latency.restype = ctypes.c_uint64
    simple.pa_simple_get_latency.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
    simple.pa_simple_free.argtypes = [ctypes.c_void_p]
    sample_format = SampleSpec(PA_SAMPLE_S16LE, RATE, CHANNELS)
    error = ctypes.c_int(0)
    handle = simple.pa_simple_new(server.encode(), b"sync_heard", direction, device, b"sync", ctypes.byref(sample_format),
                                  None, ctypes.byref(attr), ctypes.byref(error))
    if not handle:
        raise SystemExit("sync_heard: cannot open a stream on %s (error %d)" % (server, error.value))
    return simple, handle


def latency_seconds(simple, handle):
    return simple.pa_simple_get_latency(handle, ctypes.byref(ctypes.c_int(0))) / 1e6


def report(word, estimates, index):
    print("%s %.6f %.6f %d" % (word, statistics.median(estimates) + index / RATE,
                               max(estimates) - min(estimates), len(estimates)))


def record(server, sink, limit):
    attr = BufferAttr(NO_LIMIT, NO_LIMIT, NO_LIMIT, NO_LIMIT, FRAGMENT_FRAMES * FRAME_BYTES)
    simple, handle = open_stream(server, PA_STREAM_RECORD, (sink + ".monitor").encode(), attr)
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
        if onset is None:
            samples = array.array("h", buffer.raw)
            loud = next((index for index, value in enumerate(samples) if abs(value) >= LOUD), None)
            onset = None if loud is None else frames_read + loud // CHANNELS
        frames_read += READ_FRAMES
        starts.append(time.monotonic() - latency_seconds(simple, handle) - frames_read / RATE)
        after_onset += onset is not None
    simple.pa_simple_free(handle)
    if onset is None:
        print("heard none")
        return 1
    # The stream's first estimates come before PulseAudio has timing
    # information; those from around the burst and after are used.
    report("heard", starts[-2 * SETTLE_READS:], onset)
    return 0


def click(server):
    attr = BufferAttr(NO_LIMIT, PLAYBACK_BUFFER_FRAMES * FRAME_BYTES, NO_LIMIT, NO_LIMIT, NO_LIMIT)
    simple, handle = open_stream(server, PA_STREAM_PLAYBACK, None, attr)
    error = ctypes.c_int(0)
    silence = array.array("h", [0] * (READ_FRAMES * CHANNELS)).tobytes()
    burst = array.array("h", [CLICK_LEVEL] * (READ_FRAMES * CHANNELS)).tobytes()
    written = 0
    starts = []          # estimates of when the stream's first sample is played
    for index in range(CLICK_WRITES):
        data = burst if index == CLICK_AT_WRITE else silence
        if simple.pa_simple_write(handle, data, len(data), ctypes.byref(error)) < 0:
            raise SystemExit("sync_heard: the playback failed (error %d)" % error.value)
        written += READ_FRAMES
        starts.append(time.monotonic() + latency_seconds(simple, handle) - written / RATE)
    simple.pa_simple_free(handle)
    report("played", starts[CLICK_AT_WRITE - SETTLE_READS:], CLICK_AT_WRITE * READ_FRAMES)
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--click":
        return click(argv[2])
    if len(argv) == 4:
        return record(argv[1], argv[2], float(argv[3]))
    print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
