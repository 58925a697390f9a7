#!/usr/bin/env python3
"""Writes the probe module of tools/measure-sync.sh: the tune's timeline
(27 orders of 64 rows at speed 3, tempo 121, so every cue falls where it
falls in the demo) in silence but for one short burst at order 2 row 0, the
main scene's cue. Heard at a sink's monitor, the burst's first sample is the
moment the cue is heard.
Usage: make_sync_probe.py OUT.xm"""
import os
import sys

sys.dont_write_bytecode = True   # the package leaves no cache in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from music.xm import note, write_module  # noqa: E402

ORDERS, ROWS, CHANNELS = 27, 64, 2
BURST_ORDER = 2
SPEED, TEMPO = 3, 121
# A square wave at full level, about 20 ms long at C-4 (8363 Hz): a step
# from silence that no interpolation smears by more than a few samples.
HALF_PERIOD = 4
BURST_SAMPLES = 168
LEVEL = 120

silent = [[None] * CHANNELS for _ in range(ROWS)]
burst = [[None] * CHANNELS for _ in range(ROWS)]
burst[0][0] = (note("C-4"), 1, 0x40, 0, 0)
square = [LEVEL if (i // HALF_PERIOD) % 2 == 0 else -LEVEL for i in range(BURST_SAMPLES)]
instrument = dict(name="burst", sample=square, loop=False, volume=64)
orders = [1 if order == BURST_ORDER else 0 for order in range(ORDERS)]
write_module(sys.argv[1], "sync probe", "make_sync_probe.py", orders, 0, CHANNELS,
             [silent, burst], [instrument], SPEED, TEMPO)
