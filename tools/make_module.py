#!/usr/bin/env python3
"""Compose the demo's tune and write it as assets/module.xm.

"Talix": a driving synth-pop tune in D minor at 121 BPM that lifts a whole
tone to E minor for its last chorus, eight orders long, and ends on an
E minor chord held at full level under the hook's head, then one last hit
of the whole band that dies away by its own decay. Speed 3: eight rows are
one beat, a sixteenth note is two rows, and a pattern of 64 rows is two bars
of 4/4; every order has a pattern of its own. The demo takes its cues from
the playing position, so the timing layout is fixed: no speed, tempo, break,
jump, loop or delay effect anywhere except F00 on the very last row. Nothing
touches the global volume.

The package `music/` holds the parts: the layout (timing, channels,
instrument numbers), the instruments (synthesised, or made from the rendered
samples in music/samples/), the chord plan and its voicing, the melodies,
the sections order by order, the mix (the kick's sidechain) and the XM
writer. docs/music.md describes the tune.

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

