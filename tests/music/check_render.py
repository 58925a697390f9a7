#!/usr/bin/env python3
"""Renders the module with openmpt123 and checks its loudness, peak and stereo
picture (EBU R128 through ffmpeg's ebur128 filter); renders it with xmp too,
which mixes hotter, and checks the true peak of that render.

Usage: check_render.py MODULE.xm WORK_DIR
Prints every figure; exits 1 when one is outside its limit.
"""
import math
import os
import re
import subprocess
import sys

RATE = 44100
ORDER_SECONDS = 480.0 / 121.0   # 64 rows at speed 3, tempo 121
BLOCK_STEP = 0.1                # s between ebur128's momentary readings (400 ms blocks)
ABSOLUTE_GATE = -70.0           # LUFS
RELATIVE_GATE = -10.0           # LU below the ungated level
JUMP_WINDOW = 0.5               # s
INTRO_ORDERS = (0, 3)           # orders [first, last) before the hook's section
VERSE_ORDERS = (3, 7)           # the hook's first pass, held back
CHORUS_ORDERS = (7, 11)         # its second pass, the full band
CLIMAX_ORDERS = (21, 25)        # the climax, at full level up to the final hit


def render(module, wav):
    """Render the whole song once, without dither, to 16-bit stereo PCM."""
    subprocess.run(["openmpt123", "--batch", "--quiet", "--force", "--samplerate", str(RATE),
                    "--no-float", "--dither", "0", "--output", wav, module], check=True,
                   stdout=subprocess.DEVNULL)


def render_xmp(module, wav):
    """Render the whole song with xmp at its default settings. xmp mixes about
    2.5 dB hotter than libopenmpt, and more than that where a voice is panned
    hard to one side: its peak is measured, not estimated."""
    subprocess.run(["xmp", "--quiet", "--frequency", str(RATE), "--output-file", wav, module], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def ffmpeg_log(wav, filters):
    """Run ffmpeg over the render with a filter chain and return its log."""
    done = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", wav, "-af", filters,
                           "-f", "null", "-"], check=True, capture_output=True, text=True)
    return done.stderr


def summary_value(log, label):
    """A figure from the ebur128 summary, e.g. 'I:' or 'LRA:' or 'Peak:'."""
    values = re.findall(r"^\s*%s\s+(-?[\d.]+|-inf)" % re.escape(label), log, re.MULTILINE)
    return float(values[-1])


def momentary(log):
    """(time, momentary loudness) pairs, one every 100 ms."""
    pairs = re.findall(r"t:\s*([\d.]+)\s+TARGET:.*?M:\s*(-?[\d.]+|nan|-inf)", log)
    return [(float(t), float(m)) for t, m in pairs if m not in ("nan", "-inf")]


def gated_loudness(levels):
    """Integrated loudness of 400 ms block levels, gated as BS.1770 does."""
    def mean(values):
        energy = sum(10 ** (v / 10) for v in values) / len(values)
        return 10 * math.log10(energy)
    kept = [v for v in levels if v > ABSOLUTE_GATE]
    threshold = mean(kept) + RELATIVE_GATE
    return mean([v for v in kept if v > threshold])


def blocks_in(readings, first_order, last_order):
    """Levels of the blocks lying wholly inside orders [first, last)."""
    start, end = first_order * ORDER_SECONDS, last_order * ORDER_SECONDS
    return [m for t, m in readings if t - 0.4 >= start - 1e-6 and t <= end + 1e-6]


def largest_rise(readings, first_order, last_order):
    """The largest momentary-loudness rise within JUMP_WINDOW inside orders [first, last)."""
    inside = [(t, m) for t, m in readings
              if t >= 0.4 and first_order * ORDER_SECONDS <= t <= last_order * ORDER_SECONDS]
    rise = 0.0
    for i, (t, m) in enumerate(inside):
        for later_t, later_m in inside[i + 1:]:
            if later_t - t > JUMP_WINDOW + 1e-6:
                break
            rise = max(rise, later_m - m)
    return rise


def rms_levels(log):
    """Per-channel RMS levels in dBFS from astats."""
    return [float(v) for v in re.findall(r"RMS level dB:\s*(-?[\d.]+|-inf)", log)][:2]


def figures(wav, xmp_wav):
    """Every measured figure, by name."""
    log = ffmpeg_log(wav, "ebur128=peak=true")
    readings = momentary(log)
    mid, side = rms_levels(ffmpeg_log(
        wav, "pan=stereo|c0=0.5*c0+0.5*c1|c1=0.5*c0-0.5*c1,astats=measure_overall=none"))
    folded = ffmpeg_log(wav, "pan=stereo|c0=0.5*c0+0.5*c1|c1=0.5*c0+0.5*c1,ebur128")
    verse = gated_loudness(blocks_in(readings, *VERSE_ORDERS))
    chorus = gated_loudness(blocks_in(readings, *CHORUS_ORDERS))
    climax = gated_loudness(blocks_in(readings, *CLIMAX_ORDERS))
    return {
        "integrated loudness (LUFS)": summary_value(log, "I:"),
        "loudness range (LU)": summary_value(log, "LRA:"),
        "true peak (dBTP)": summary_value(log, "Peak:"),
        "true peak in xmp's render (dBTP)": summary_value(ffmpeg_log(xmp_wav, "ebur128=peak=true"), "Peak:"),
        "largest intro rise in 0.5 s (LU)": largest_rise(readings, *INTRO_ORDERS),
        "climax over verse (LU)": climax - verse,
        "last chorus over chorus 1 (LU)": climax - chorus,
        "side over mid (dB)": side - mid,
        "mono fold-down loss (LU)": summary_value(log, "I:") - summary_value(folded, "I:"),
    }


LIMITS = {  # name: (lowest, highest) allowed
    "integrated loudness (LUFS)": (-16.0, -12.0),
    "loudness range (LU)": (4.0, None),
    "true peak (dBTP)": (None, -1.0),
    "true peak in xmp's render (dBTP)": (None, -0.3),
    "largest intro rise in 0.5 s (LU)": (None, 6.0),
    "climax over verse (LU)": (2.0, None),
    "last chorus over chorus 1 (LU)": (2.0, None),
    "side over mid (dB)": (-20.0, None),
    "mono fold-down loss (LU)": (None, 3.0),
}


def main(argv):
    module, work = argv[1], argv[2]
    os.makedirs(work, exist_ok=True)
    wav = os.path.join(work, "module-render.wav")
    xmp_wav = os.path.join(work, "module-render-xmp.wav")
    render(module, wav)
    render_xmp(module, xmp_wav)
    failed = False
    for name, value in figures(wav, xmp_wav).items():
        low, high = LIMITS[name]
        bad = (low is not None and value < low) or (high is not None and value > high)
        failed |= bad
        print("%-40s %7.2f   %s" % (name, value, "OUT OF LIMITS" if bad else "ok"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
