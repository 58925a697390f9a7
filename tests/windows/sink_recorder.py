#!/usr/bin/env python3
"""How much sound reached a PulseAudio sink, read from its monitor.

    parec -d SINK.monitor --format=s16le --rate=44100 --channels=2 | sink_recorder.py SUMMARY

Reads 16-bit stereo until the end of its input and writes SUMMARY: the frames
heard in all, those with a sample at least as loud as SOUND_THRESHOLD, and the
loudest sample.
"""

import array
import sys

CHANNELS = 2
FRAME_BYTES = 4          # 16-bit stereo
SOUND_THRESHOLD = 64     # of 32767: well above the null sink's silence of 0
READ_BYTES = 65536


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    frames = sounding = peak = 0
    pending = b""
    stream = sys.stdin.buffer
    while True:
        data = stream.read1(READ_BYTES)
        if not data:
            break
        data = pending + data
        usable = len(data) - len(data) % FRAME_BYTES
        pending = data[usable:]
        samples = array.array("h", data[:usable])
        if sys.byteorder != "little":
            samples.byteswap()
        for frame in range(len(samples) // CHANNELS):
            loudest = max(abs(samples[CHANNELS * frame + c]) for c in range(CHANNELS))
            sounding += loudest >= SOUND_THRESHOLD
            peak = max(peak, loudest)
        frames += len(samples) // CHANNELS
    with open(argv[1], "w") as out:
        out.write(f"frames {frames}\nsounding_frames {sounding}\npeak {peak}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
