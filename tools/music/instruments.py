"""The instrument list, in instrument-number order, with envelopes and levels."""
from .drums import (CRASH_ATTACK, CRASH_LOOP, CRASH_VIBRATO, CYMBAL_NOTE, HAT_NOTE, KICK_NOTE, SNARE_NOTE, TOM_NOTE, clap_wave, crash_wave, hat_wave, kick_wave, snare_wave, tom_wave)
from .layout import CYCLE, SHAPES, STAB_SHAPES
from .synths import (BASS_ATTACK, BASS_PERIOD, BELL_ATTACK, FLUTE_ATTACK, PAD_NOTE, bass_wave, bell_wave, bright_lead_wave, flute_wave, lead_wave, pad_wave, stab_finetune, stab_wave)


CHORD_PAN = 0x40         # pads and stabs sit left of centre, across from the hats and the flute
HAT_PAN = 0xA8
RIDE_PAN = 0xA0          # the last chorus's crash and ride, across from its counter-riff


def instruments():
    """The instruments, in instrument-number order. Each sample's own volume is
    the level its notes most often take, so that those notes need no volume
    byte (the module has to fit in 64 KiB)."""
    def pad(shape, inversion, intervals):
        return dict(name="pad %s%d" % (shape or "M", inversion), sample=pad_wave(intervals), loop=True,
                    volume=28, relative_note=PAD_NOTE, panning=CHORD_PAN,
                    envelope=[(0, 44), (3, 58), (16, 64)], sustain=2, fadeout=900)

    def stab(shape, inversion, intervals):
        return dict(name="stab %s%d" % (shape or "M", inversion), sample=stab_wave(intervals), loop=True,
                    volume=34, finetune=stab_finetune(intervals), panning=CHORD_PAN, envelope=[(0, 64), (3, 48), (12, 30), (30, 24)], sustain=3,
                    fadeout=12000)   # let go within two rows: a stab retriggered later starts from silence

    return [
        dict(name="Talix by Brumvel", sample=lead_wave(), loop=True, volume=54,
             envelope=[(0, 48), (1, 64), (8, 60), (24, 58)], sustain=3, fadeout=3000,
             vibrato=(0, 40, 3, 12)),
        dict(name="bell", sample=bell_wave(), bits=16, loop=(BELL_ATTACK * CYCLE, CYCLE), volume=44,
             panning=0xE0, envelope=[(0, 64), (8, 40), (40, 22), (120, 8), (200, 0)], fadeout=2000),
        dict(name="flute", sample=flute_wave(), loop=(FLUTE_ATTACK * CYCLE, CYCLE), volume=22, panning=0xE0,
             envelope=[(0, 44), (3, 64), (20, 54)], sustain=2, fadeout=2500,
             vibrato=(0, 30, 4, 10)),
        dict(name="bass", sample=bass_wave(), loop=(BASS_ATTACK * BASS_PERIOD, BASS_PERIOD), volume=56,
             relative_note=12,
             envelope=[(0, 64), (4, 56), (14, 50)], sustain=2, fadeout=9000),
    ] + [pad(*shape) for shape in SHAPES] + [stab(*SHAPES[index]) for index in STAB_SHAPES] + [
        dict(name="kick", sample=kick_wave(), volume=64, relative_note=KICK_NOTE),
        dict(name="snare", sample=snare_wave(), volume=50, relative_note=SNARE_NOTE, panning=0x68),
        dict(name="clap", sample=clap_wave(), volume=50, relative_note=SNARE_NOTE, panning=0x70),
        dict(name="tom", sample=tom_wave(), volume=48, relative_note=TOM_NOTE),
        dict(name="hat", sample=hat_wave(), volume=46, relative_note=HAT_NOTE, panning=HAT_PAN),
        dict(name="crash", sample=crash_wave(), loop=(CRASH_ATTACK, CRASH_LOOP), pingpong=True, vibrato=CRASH_VIBRATO, volume=40, relative_note=CYMBAL_NOTE,
             panning=0x48, envelope=[(0, 64), (4, 46), (30, 26), (90, 10), (170, 0)], sustain=0, fadeout=300),
        dict(name="bright lead", sample=bright_lead_wave(), loop=True, volume=48,
             envelope=[(0, 48), (1, 64), (8, 60), (24, 58)], sustain=3, fadeout=3000,
             vibrato=(0, 30, 5, 14)),
    ]


DEFAULT_VOLUME = {}      # instrument number: its sample's volume, filled from instruments()
