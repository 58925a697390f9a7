#!/usr/bin/env python3
"""Compose the demo's tune and write it as assets/module.xm.

"Talix": a driving synth-pop tune in D minor at 121 BPM that lifts a whole
tone to E minor for its last chorus and ends on one E minor hit left to ring
under the fade. Speed 3: eight rows are one beat, a sixteenth note is two
rows, and a pattern of 64 rows is two bars of 4/4; every order has a pattern
of its own. The demo takes its cues from the playing position, so the timing
layout is fixed: no speed, tempo, break, jump, loop or delay effect anywhere
except F00 on the very last row. The global volume stays at 64 until the final
hit and is slid to 0 by order 26 row 56 (the picture fades with it).

Eight channels, each with a main job and, where it is free, a second one
that never cuts the first short: kick and toms; bass; chords (a held pad, or
stabs); lead (in the intro and the bridge's drop, the pad's twin
on the right); snare and clap; hats and open hats; a second voice (counter-
lines, the bell, the lead's echo, the last chorus's arpeggio, the pad's twin
in the breakdowns); the crash, its swells and, once a crash has rung out,
the lead's echo. Chords are voiced and voice-led: one pad instrument per
inversion, and a stab for each inversion the stabs play; the pads sit in the voicing octave (G3-F#4 and the
octave above), under the lead.

Every pitched instrument is tuned so that a written note sounds at its own
pitch (C-4 is middle C), and every pitched note ends, by a new note or a
key-off, at the latest where the chord it was written for ends. Drum and
noise samples are made at the rate they are played at (8363 Hz shifted by
the whole semitones of their relative note), so no player has to resample
noise far above its output rate and both players sound alike.

Usage: make_module.py [OUT.xm]   (defaults to assets/module.xm beside this folder)
"""
import os
import sys

sys.dont_write_bytecode = True   # the package leaves no cache in the source tree

from music.layout import CHANNELS, ORDERS, RESTART, SPEED, TEMPO  # noqa: E402
from music.instruments import instruments  # noqa: E402
from music.song import compose  # noqa: E402
from music.xm import write_module  # noqa: E402


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = argv[1] if len(argv) > 1 else os.path.join(here, "..", "assets", "module.xm")
    kit = instruments()
    by_number = [None] * len(ORDERS)
    for pattern in compose(kit):
        by_number[ORDERS[pattern.order]] = pattern.rows()
    size = write_module(out_path, "Talix", "Brumvel's own tools", ORDERS, RESTART, CHANNELS,
                        by_number, kit, SPEED, TEMPO)
    print("%s: %d bytes" % (out_path, size))


if __name__ == "__main__":
    main(sys.argv)

