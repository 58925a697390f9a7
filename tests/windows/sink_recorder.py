#!/usr/bin/env python3
"""What the sound server really played, against what audio_probe reported.

    parec -d SINK.monitor --format=s16le --rate=44100 --channels=2 | sink_recorder.py record SUMMARY
    sink_recorder.py compare SUMMARY PROBE_OUTPUT TRACE

`record` reads the sink's monitor until end of input and writes, in Unix
seconds, when the first and the last sound sample reached the sink, and how
many frames lay between them. The null sink hands its monitor each block as
soon as it has consumed it, so a block's arrival time is when its last frame
was played (to within the monitor's latency, a few ms).

`compare` lines that up with audio_probe's output (its Unix start time and the
song's first and last sound frame among those played) and its --trace file
(seconds since start, frames reported), and prints how far the report was
ahead of the sound and, when the whole sound was heard, how much silence the
server inserted into it.
"""

import array
import sys
import time

RATE = 44100            # sample frames per second, as parec is asked for
CHANNELS = 2
FRAME_BYTES = 4         # 16-bit stereo
SOUND_THRESHOLD = 64    # the same level audio_probe uses on the song
READ_BYTES = 65536
SETTLE_SECONDS = 0.25   # well over the 0.1 s the report leads the sound by


def record(summary_path):
    first_time = last_time = None
    first_frame = last_frame = None
    frames_seen = 0
    pending = b""
    stream = sys.stdin.buffer
    while True:
        data = stream.read1(READ_BYTES)
        if not data:
            break
        arrival = time.time()
        data = pending + data
        usable = len(data) - len(data) % FRAME_BYTES
        pending = data[usable:]
        samples = array.array("h", data[:usable])
        if sys.byteorder != "little":
            samples.byteswap()
        frames = len(samples) // CHANNELS
        loud = [i for i, value in enumerate(samples) if abs(value) >= SOUND_THRESHOLD]
        if loud:
            first_in_chunk = loud[0] // CHANNELS
            last_in_chunk = loud[-1] // CHANNELS
            if first_frame is None:
                first_frame = frames_seen + first_in_chunk
                first_time = arrival - (frames - first_in_chunk) / RATE
            last_frame = frames_seen + last_in_chunk
            last_time = arrival - (frames - last_in_chunk) / RATE
        frames_seen += frames
    with open(summary_path, "w") as out:
        if first_frame is None:
            out.write("sound none\n")
            return
        out.write(f"first_sound_unix {first_time:.6f}\n")
        out.write(f"last_sound_unix {last_time:.6f}\n")
        out.write(f"sound_span_frames {last_frame - first_frame}\n")


def read_pairs(path):
    values = {}
    with open(path) as source:
        for line in source:
            key, _, rest = line.partition(" ")
            values[key.rstrip(":")] = rest.split()
    return values


def reported_at(trace, seconds):
    """Frames the probe reported at `seconds`, from its nearest reading."""
    return min(trace, key=lambda reading: abs(reading[0] - seconds))[1]


def first_time_reaching(trace, frames):
    for seconds, value in trace:
        if value >= frames:
            return seconds
    return None


def compare(summary_path, probe_path, trace_path):
    summary = read_pairs(summary_path)
    if "sound" in summary:
        print("sink: no sound reached the sink")
        return 1
    probe = read_pairs(probe_path)
    with open(trace_path) as source:
        trace = [(float(t), int(f)) for t, f in (line.split() for line in source)]
    opened = float(probe["open_unix_seconds"][0])
    song_first = int(probe["song_sound_frames"][1])
    song_last = int(probe["song_sound_frames"][3])
    sink_first = float(summary["first_sound_unix"][0]) - opened
    sink_last = float(summary["last_sound_unix"][0]) - opened
    ms = 1000.0

    print(f"sink_first_sound: {sink_first * ms:.1f} ms after start")
    ahead = reported_at(trace, sink_first) - song_first
    print(f"report_ahead_at_first_sound: {ahead / RATE * ms:.1f} ms")
    reached = first_time_reaching(trace, song_last)
    if reached is not None and sink_last < trace[-1][0]:
        print(f"sink_last_sound: {sink_last * ms:.1f} ms after start")
        print(f"report_ahead_at_last_sound: {(sink_last - reached) * ms:.1f} ms")
    # Sound to the song's last sound frame is only all heard when the song fell
    # silent well before the probe closed the device; otherwise closing cut
    # off whatever the report had counted but the sink had not yet played.
    recorded_span = int(summary["sound_span_frames"][0])
    reported_span = song_last - song_first
    if song_last + RATE * SETTLE_SECONDS < int(probe["final_frames"][0]):
        inserted = recorded_span - reported_span
        print(f"silence_inserted_by_server: {inserted / RATE * ms:.1f} ms")
    else:
        print(f"report_ahead_at_close: {(reported_span - recorded_span) / RATE * ms:.1f} ms")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "record":
        record(argv[2])
        return 0
    if len(argv) == 5 and argv[1] == "compare":
        return compare(argv[2], argv[3], argv[4])
    print(__doc__.strip().splitlines()[2], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
