#!/usr/bin/env python3
"""Renders parts of the module on their own with openmpt123 and measures the
mix's punch and its ending:

- the kick over everything else: for every kick of orders 2-24, the energy of
  a render of the kick alone in the kick's first 50 ms against that of a
  render of everything but the kick in the same 50 ms; the median at least
  +3 dB;
- the lead (its channel alone) at most 3 LU louder than the kick alone over
  orders 2-24;
- the last chorus rising to its end: its second half (orders 23-24) no
  quieter than its first;
- the last chord (order 25 row 0) at full level: no global-volume effect
  before order 25 row 32;
- the coda's last notes (the lead's and its double's) the tonic of the last
  chord, and the coda (its channels alone) heard over everything else while
  it plays;
- silence, every sample under -60 dBFS, from order 26 row 57 on;
- a player that loops the module plays on after the end, not in silence.

Usage: check_mix.py MODULE.xm WORK_DIR
Prints every figure; exits 1 when one is outside its limit.
"""
import array
import math
import os
import re
import statistics
import subprocess
import sys
import wave

sys.dont_write_bytecode = True   # importing the generator must leave no cache in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

from music import harmony, layout  # noqa: E402
import xm_reader  # noqa: E402

RATE = 44100
ROW_SECONDS = 7.5 / 121           # speed 3 at tempo 121
ROWS = 64
KICK_WINDOW = 0.05                # s after each kick
KICK_ORDERS = range(2, 25)
CHORUS_HALVES = ((21, 23), (23, 25))   # the climax: the hook's first half, then its second at the peak
FINAL_ORDER = 25
FULL_LEVEL_ROWS = 32              # the last chord holds its level this long
CODA_SPAN = ((25, 32), (26, 0))   # (order, row) from, to: the hook's head over the last chord
CODA_CHANNELS = (layout.LEAD, layout.EXTRA, layout.ECHO)   # the lead, its double and its echo
SILENT_FROM = (26, 57)
SILENCE = -60.0                   # dBFS
LOOP_LISTEN = 4.0                 # s after the end that a looping player must fill
GLOBAL_VOLUME, GLOBAL_SLIDE = 0x10, 0x11


def seconds(order, row):
    return (order * ROWS + row) * ROW_SECONDS


def render(module, wav, repeat=0):
    subprocess.run(["openmpt123", "--batch", "--quiet", "--force", "--samplerate", str(RATE), "--no-float",
                    "--dither", "0", "--repeat", str(repeat), "--output", wav, module], check=True,
                   stdout=subprocess.DEVNULL)


def part(module, work, name, dropped):
    """Render the module with the cells `dropped` picks emptied; the WAV's path."""
    xm, wav = os.path.join(work, name + ".xm"), os.path.join(work, name + ".wav")
    xm_reader.write_without(module, xm, dropped)
    render(xm, wav)
    return wav


def frames(wav):
    """Interleaved 16-bit stereo samples of a render."""
    with wave.open(wav, "rb") as source:
        data = array.array("h", source.readframes(source.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return data


def energy(samples, start, length):
    """Sum of squares of the stereo frames in [start, start + length) seconds."""
    first, last = 2 * int(start * RATE), 2 * int((start + length) * RATE)
    return sum(v * v for v in samples[first:last])


def loudness(wav, start, end):
    """Integrated loudness (LUFS) of a render between two times."""
    log = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-ss", "%.3f" % start, "-t", "%.3f" % (end - start),
                          "-i", wav, "-af", "ebur128", "-f", "null", "-"],
                         check=True, capture_output=True, text=True).stderr
    return float(re.findall(r"^\s*I:\s+(-?[\d.]+)", log, re.MULTILINE)[-1])


def decibels(ratio):
    return 10 * math.log10(ratio) if ratio > 0 else -math.inf


def kick_rows(module):
    """Times of every kick of KICK_ORDERS."""
    times = []
    for order, row, cells in module.cells_in_play_order():
        if order in KICK_ORDERS and any(cell[1] == layout.KICK and cell[0] for cell in cells):
            times.append(seconds(order, row))
    return times


def global_volume_before(module, order, row):
    """Global-volume effects that act before (order, row)."""
    return sum(1 for o, r, cells in module.cells_in_play_order()
               if (o, r) < (order, row) for cell in cells if cell[3] in (GLOBAL_VOLUME, GLOBAL_SLIDE))


def coda_ends_on_tonic(module):
    """True when the last note the coda's lead and its double each play is the
    last chord's root."""
    last = {}
    for order, row, cells in module.cells_in_play_order():
        for channel in CODA_CHANNELS[:2]:
            note = cells[channel][0]
            if order >= FINAL_ORDER and note and note != xm_reader.KEY_OFF:
                last[channel] = note
    root, _ = harmony.parse_chord(harmony.chord_name(FINAL_ORDER, 0))
    return len(last) == 2 and all((note - 1) % 12 == root for note in last.values())


def figures(path, work):
    module = xm_reader.load(path)
    whole = os.path.join(work, "whole.wav")
    render(path, whole)
    kick = part(module, work, "kick", lambda o, r, c, instrument: instrument not in layout.KICKS_INSTRUMENTS)
    rest = part(module, work, "no-kick", lambda o, r, c, instrument: instrument in layout.KICKS_INSTRUMENTS)
    lead = part(module, work, "lead", lambda o, r, channel, i: channel != layout.LEAD)
    coda = part(module, work, "coda", lambda o, r, channel, i: channel not in CODA_CHANNELS)
    uncoda = part(module, work, "no-coda", lambda o, r, channel, i: channel in CODA_CHANNELS)
    kick_samples, rest_samples = frames(kick), frames(rest)
    margins = [decibels(energy(kick_samples, t, KICK_WINDOW) / max(1, energy(rest_samples, t, KICK_WINDOW)))
               for t in kick_rows(module)]
    span = seconds(KICK_ORDERS[0], 0), seconds(KICK_ORDERS[-1] + 1, 0)
    halves = [loudness(whole, seconds(first, 0), seconds(last, 0)) for first, last in CHORUS_HALVES]
    coda_span = seconds(*CODA_SPAN[0]), seconds(*CODA_SPAN[1])
    whole_samples = frames(whole)
    tail_start = 2 * int(seconds(*SILENT_FROM) * RATE)
    tail_peak = max((abs(v) for v in whole_samples[tail_start:]), default=0)
    looped = os.path.join(work, "looped.wav")
    render(path, looped, repeat=1)
    end = len(whole_samples) / 2 / RATE
    loop_rms = energy(frames(looped), end, LOOP_LISTEN) / (2 * LOOP_LISTEN * RATE)
    return {
        "kicks measured": len(margins),
        "kick over the rest, first 50 ms, median (dB)": statistics.median(margins),
        "kick over the rest, first 50 ms, lowest quarter (dB)": statistics.quantiles(margins, n=4)[0],
        "lead over kick, orders 2-24 (LU)": loudness(lead, *span) - loudness(kick, *span),
        "last chorus, second half over first (LU)": halves[1] - halves[0],
        "global-volume effects before order 25 row 32": global_volume_before(module, FINAL_ORDER, FULL_LEVEL_ROWS),
        "coda ends on the tonic (1 yes)": int(coda_ends_on_tonic(module)),
        "coda over the rest while it plays (LU)": loudness(coda, *coda_span) - loudness(uncoda, *coda_span),
        "peak from order 26 row 57 (dBFS)": 20 * math.log10(tail_peak / 32768) if tail_peak else -math.inf,
        "looping player, 4 s after the end (dBFS RMS)": decibels(loop_rms / 32768 ** 2),
    }


LIMITS = {  # name: (lowest, highest) allowed
    "kicks measured": (100, None),
    "kick over the rest, first 50 ms, median (dB)": (3.0, None),
    "kick over the rest, first 50 ms, lowest quarter (dB)": (None, None),
    "lead over kick, orders 2-24 (LU)": (None, 3.0),
    "last chorus, second half over first (LU)": (0.0, None),
    "global-volume effects before order 25 row 32": (None, 0),
    "coda ends on the tonic (1 yes)": (1, None),
    "coda over the rest while it plays (LU)": (-3.0, None),
    "peak from order 26 row 57 (dBFS)": (None, SILENCE),
    "looping player, 4 s after the end (dBFS RMS)": (-40.0, None),
}


def main(argv):
    module, work = argv[1], argv[2]
    os.makedirs(work, exist_ok=True)
    failed = False
    for name, value in figures(module, work).items():
        low, high = LIMITS[name]
        bad = (low is not None and value < low) or (high is not None and value > high)
        failed |= bad
        print("%-52s %7.2f   %s" % (name, value, "OUT OF LIMITS" if bad else "ok"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
