#!/usr/bin/env python3
"""Draw the tune's loudness over time, its sections named, as a PNG.

Renders the module with openmpt123, reads the momentary loudness (400 ms
blocks, every 100 ms) from ffmpeg's ebur128 filter and draws it over the
sections of docs/music.md, with the band the mix keeps its integrated
loudness in (-16 to -14 LUFS). The PNG is written with the standard
library's zlib; a 5x7 pixel font draws the labels.

Usage: plot_loudness.py [MODULE.xm [OUT.png]]
       (defaults: assets/module.xm and docs/music-loudness.png)
"""
import argparse
import os
import re
import struct
import subprocess
import tempfile
import zlib

ORDER_SECONDS = 480.0 / 121.0   # 64 rows at speed 3, tempo 121
# (first order, name) of each section, as docs/music.md tells them.
SECTIONS = [(0, "INTRO"), (2, "DROP"), (3, "VERSE (SWUNG)"), (7, "CHORUS"), (11, "DARK (HALF TIME)"),
            (15, "CLIMB"), (17, "DARK AGAIN (BROKEN)"), (21, "CLIMAX"), (23, "PEAK"), (25, "END")]
ORDERS = 27
WIDTH, HEIGHT = 1200, 400
LEFT, RIGHT, TOP, BOTTOM = 56, 16, 44, 36
LOUDEST, QUIETEST = -8.0, -32.0  # LUFS at the top and the bottom of the plot
BAND = (-16.0, -14.0)            # the integrated loudness the mix keeps to

WHITE, INK, GRID = (255, 255, 255), (40, 40, 48), (210, 210, 216)
SHADES = ((238, 242, 250), (250, 246, 236))
BAND_COLOUR = (214, 236, 214)
LINE = (200, 60, 40)

GLYPHS = {  # 5x7, a row a string, '#' lit
    "A": ".###.#...##...#######...##...##...#", "B": "####.#...#####.#...##...##...#####.",
    "C": ".###.#...##....#....#....#...#.###.", "D": "####.#...##...##...##...##...#####.",
    "E": "######....####.#....#....#....#####", "F": "######....####.#....#....#....#....",
    "G": ".###.#...##....#.####...##...#.###.", "H": "#...##...#######...##...##...##...#",
    "I": ".###...#....#....#....#....#...###.", "J": "..###...#....#....#....##...#.###..",
    "K": "#...##..#.#.#..##...#.#..#..#.#...#", "L": "#....#....#....#....#....#....#####",
    "M": "#...###.###.#.##...##...##...##...#", "N": "#...###..##.#.##..###...##...##...#",
    "O": ".###.#...##...##...##...##...#.###.", "P": "####.#...##...#####.#....#....#....",
    "Q": ".###.#...##...##...##.#.##..#..##.#", "R": "####.#...##...#####.#.#..#..#.#...#",
    "S": ".####.....#.....###.....#....#####.", "T": "#####..#....#....#....#....#....#..",
    "U": "#...##...##...##...##...##...#.###.", "V": "#...##...##...##...##...#.#.#...#..",
    "W": "#...##...##...##.#.##.#.##.#..#.#..", "X": "#...##...#.#.#...#...#.#.#...##...#",
    "Y": "#...##...#.#.#...#....#....#....#..", "Z": "#####....#...#...#...#...#....#####",
    "0": ".###.#...##..###.#.###..##...#.###.", "1": "..#...##....#....#....#....#...###.",
    "2": ".###.#...#....#...#...#...#...#####", "3": "#####...#...#.....#.....##...#.###.",
    "4": "...#...##..#.#.#..#.#####...#....#.", "5": "######....####.....#....##...#.###.",
    "6": "..##..#...#....####.#...##...#.###.", "7": "#####....#...#...#...#....#....#...",
    "8": ".###.#...##...#.###.#...##...#.###.", "9": ".###.#...##...#.####....#...#..##..",
    "-": "................###................", ":": "......##...##.......##...##........",
    ".": "..............................##...", "(": "...#...#...#....#....#.....#.....#.",
    ")": ".#.....#.....#....#....#...#...#...", "/": "....#....#...#...#...#...#....#....",
    " ": "." * 35,
}


def momentary(module):
    """(seconds, LUFS) every 100 ms of openmpt123's render of `module`."""
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "render.wav")
        subprocess.run(["openmpt123", "--batch", "--quiet", "--force", "--samplerate", "44100", "--no-float",
                        "--output", wav, module], check=True, stdout=subprocess.DEVNULL)
        log = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", wav, "-af", "ebur128", "-f", "null", "-"],
                             check=True, capture_output=True, text=True).stderr
    pairs = re.findall(r"t:\s*([\d.]+)\s+TARGET:.*?M:\s*(-?[\d.]+|nan|-inf)", log)
    return [(float(t) - 0.2, float(m)) for t, m in pairs if m not in ("nan", "-inf")]


class Canvas:
    """An RGB picture held as rows of bytearrays."""

    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.rows = [bytearray(bytes(colour) * width) for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][3 * x:3 * x + 3] = bytes(colour)

    def box(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.dot(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, thick=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            self.box(x, y, x + thick, y + thick, colour)

    def text(self, x, y, words, colour, scale=1):
        for ch in words.upper():
            glyph = GLYPHS.get(ch, GLYPHS[" "])
            for i, lit in enumerate(glyph):
                if lit == "#":
                    self.box(x + (i % 5) * scale, y + (i // 5) * scale,
                             x + (i % 5 + 1) * scale, y + (i // 5 + 1) * scale, colour)
            x += 6 * scale

    def png(self, path):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        raw = b"".join(b"\x00" + bytes(row) for row in self.rows)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                      + chunk(b"IEND", b""))


def draw(readings, path):
    canvas = Canvas(WIDTH, HEIGHT, WHITE)
    seconds = ORDERS * ORDER_SECONDS
    plot_w, plot_h = WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM

    def x_of(t):
        return LEFT + round(plot_w * t / seconds)

    def y_of(lufs):
        share = (LOUDEST - max(QUIETEST, min(LOUDEST, lufs))) / (LOUDEST - QUIETEST)
        return TOP + round(plot_h * share)

    bounds = [first for first, _ in SECTIONS] + [ORDERS]
    for i, (first, name) in enumerate(SECTIONS):
        x0, x1 = x_of(first * ORDER_SECONDS), x_of(bounds[i + 1] * ORDER_SECONDS)
        canvas.box(x0, TOP, x1, TOP + plot_h, SHADES[i % 2])
        canvas.text(x0 + 3, TOP - 12 - 10 * (i % 2), name, INK)
        canvas.line(x0, TOP - 14 - 10 * (i % 2) + 9, x0, TOP + plot_h, GRID)
    canvas.box(LEFT, y_of(BAND[1]), LEFT + plot_w, y_of(BAND[0]), BAND_COLOUR)
    for lufs in range(int(QUIETEST), int(LOUDEST) + 1, 4):
        canvas.line(LEFT, y_of(lufs), LEFT + plot_w, y_of(lufs), GRID)
        canvas.text(6, y_of(lufs) - 3, "%d" % lufs, INK)
    for minute in range(0, int(seconds) + 1, 15):
        canvas.text(x_of(minute) - 9, TOP + plot_h + 8, "%d:%02d" % (minute // 60, minute % 60), INK)
    canvas.text(LEFT, HEIGHT - 14, "MOMENTARY LOUDNESS IN LUFS (400 MS BLOCKS) - GREEN BAND: -16 TO -14", INK)
    points = [(x_of(t), y_of(m)) for t, m in readings if 0 <= t <= seconds]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        canvas.line(x0, y0, x1, y1, LINE, thick=2)
    canvas.line(LEFT, TOP + plot_h, LEFT + plot_w, TOP + plot_h, INK)
    canvas.line(LEFT, TOP, LEFT, TOP + plot_h, INK)
    canvas.png(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(prog="plot_loudness.py",
                                     description="Draw the tune's loudness over time, its sections named, as a PNG.")
    parser.add_argument("module", nargs="?", default=os.path.join(here, "..", "assets", "module.xm"))
    parser.add_argument("out", nargs="?", default=os.path.join(here, "..", "docs", "music-loudness.png"))
    args = parser.parse_args()
    draw(momentary(args.module), args.out)
    print(args.out)


if __name__ == "__main__":
    main()
