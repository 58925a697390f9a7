#!/usr/bin/env python3
"""Compose the demo's tune and write it as assets/module.xm.

"Talix": a synth-pop tune in D minor at 121 BPM on a hook of one clap-able
cell, from a swung verse and the chorus through a dark half-time middle,
whose line comes back over a broken beat, to the hook again in F sharp
minor with that line under it, slowing down at its end and closing on an F
sharp minor chord held at full level, a breath of silence and one last hit
that dies away by its own decay. Speed 3: eight rows are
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
import argparse
import os
import sys

sys.dont_write_bytecode = True   # the package leaves no cache in the source tree

from music.layout import CHANNELS, ORDERS, RESTART, SPEED, TEMPO  # noqa: E402
from music.instruments import instruments  # noqa: E402
from music.song import compose  # noqa: E402
from music.xm import write_module  # noqa: E402


def arguments(argv):
    """The output path from the command line; --help prints the usage and exits."""
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        prog="make_module.py",
        description="Compose the demo's tune and write it as an XM module, byte for byte the same on every run.")
    parser.add_argument("out", nargs="?", metavar="OUT.xm", default=os.path.join(here, "..", "assets", "module.xm"),
                        help="where to write the module (default: assets/module.xm)")
    return parser.parse_args(argv[1:]).out


def main(argv):
    out_path = arguments(argv)
    kit = instruments()
    by_number = [None] * len(ORDERS)
    for pattern in compose(kit):
        by_number[ORDERS[pattern.order]] = pattern.rows()
    size = write_module(out_path, "Talix", "Brumvel's own tools", ORDERS, RESTART, CHANNELS,
                        by_number, kit, SPEED, TEMPO)
    print("%s: %d bytes" % (out_path, size))


if __name__ == "__main__":
    main(sys.argv)

