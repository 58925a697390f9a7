"""The instrument list, in instrument-number order (layout.py names the
numbers), with each one's tuning, envelope, release and level.

Every sample is 16-bit. Pitched instruments are tuned by their relative note
and finetune so that a written note sounds at its own pitch (C-4 is middle C);
drums play at C-4 at the rate they were made at. A note's release after a
key-off is its fadeout: 65536 / fadeout ticks (20.7 ms each) to silence."""
from .drums import (clap_wave, crash_wave, hat_wave, kick_layer_wave, kick_wave, open_hat_wave,
                    reverse_crash_wave, ride_wave, room_tail_wave, shaker_wave, snare_wave, tambourine_wave,
                    tom_wave)
from .dsp import tuning
from .sampled import airy_wave, voice_wave
from .leads import echo_lead_wave
from .space import chip_wave, hall_wave, sub_wave, vox_wave
from .synths import bass_wave, bell_wave, hit_wave, pad_right_wave, pad_wave, stab_wave

HAT_PAN = 0x30           # the hats left, across from the pad's top voice
RIDE_PAN = 0xD0          # the ride and the tambourine across from the hats
SHAKER_PAN = 0xD8
LEAD_ENVELOPE = [(0, 48), (1, 64), (8, 60), (24, 58)]
# The leads' vibrato (auto-vibrato: sine, ticks to reach full depth, depth,
# speed): it sets in only on a held note (full after about 0.75 s), about
# 12 cents deep at 4.5 Hz, as a singer's does.
LEAD_VIBRATO = (0, 36, 8, 24)
# The last hit: the stab struck once and left to die away by its envelope
# alone, silent 150 ticks (3.1 s, 50 rows) after it is struck.
HIT_ENVELOPE = [(0, 64), (3, 58), (20, 38), (60, 16), (110, 5), (150, 0)]
# Every pitched note lets go within the row of its key-off (58 ms at 20000:
# 2.9 ticks to silence), so that no release rings on into the next chord.
RELEASE = 20000
ECHO_VOLUME = 20
CHIP_PAN = 0x28          # the chip left, across from the bell
VOX_VIBRATO = (0, 24, 10, 22)   # the hook's voice: its vibrato comes sooner and deeper than the synth leads'
# The hall's tail: after its key-off a note dies away by its fadeout, 40 dB
# down in about half a second in openmpt123 (which takes the fadeout twice a
# tick): a small hall's reverberation.
HALL_RELEASE = 1400
HALL_ENVELOPE = [(0, 32), (12, 64), (40, 50)]
ROOM_TAIL_VOLUME = 24
# The vox sung twice more, a few cents either side of it and far out: a
# double-tracked voice, wide where the band is centred.
VOX_DOUBLES = (("left", -7, 0x18), ("right", 7, 0xE8))
VOX_DOUBLE_VOLUME = 22


def pitched(name, wave, rate, loop, **fields):
    """A 16-bit instrument tuned to sound its written note."""
    relative, finetune = tuning(rate)
    return dict(name=name, sample=wave, bits=16, loop=loop, relative_note=relative, finetune=finetune, **fields)


def drum(name, made, volume, panning=0x80):
    """A one-shot 16-bit drum played at C-4 at the rate it was made at."""
    wave, rate = made
    relative, finetune = tuning(rate)
    return dict(name=name, sample=wave, bits=16, volume=volume, relative_note=relative, finetune=finetune,
                panning=panning)


def instruments():
    """The instruments, in instrument-number order. Each sample's own volume is
    the level its notes most often take, so that those notes need no volume
    byte."""
    echo, _, _, echo_rate = echo_lead_wave()
    bell, bell_attack, bell_loop, bell_rate = bell_wave()
    voice, voice_start, voice_loop, voice_rate = voice_wave()
    bass, bass_attack, bass_loop, bass_rate = bass_wave()
    pad, pad_rate = pad_wave()
    stab, stab_rate = stab_wave()
    hit, hit_rate = hit_wave()
    airy, airy_start, airy_loop, airy_rate = airy_wave()
    pad_right, pad_right_rate = pad_right_wave()
    sub, sub_rate = sub_wave()
    hall, hall_rate = hall_wave()
    chip, chip_rate = chip_wave()
    vox, vox_attack, vox_loop, vox_rate, vox_chop = vox_wave()
    return [
        pitched("bell", bell, bell_rate, (bell_attack, bell_loop), volume=44, panning=0xB0,
                envelope=[(0, 64), (6, 46), (30, 26), (90, 10), (180, 0)], fadeout=RELEASE),
        pitched("voice", voice, voice_rate, (voice_start, voice_loop), volume=22, panning=0xB0,
                envelope=[(0, 48), (3, 64), (20, 58)], sustain=2, fadeout=RELEASE),
        pitched("bass", bass, bass_rate, (bass_attack, bass_loop), volume=56,
                envelope=[(0, 64), (4, 56), (14, 50)], sustain=2, fadeout=RELEASE),
        pitched("pad", pad, pad_rate, True, volume=28, envelope=[(0, 40), (4, 56), (14, 64)], sustain=2,
                fadeout=RELEASE),
        pitched("stab", stab, stab_rate, True, volume=34, envelope=[(0, 64), (2, 50), (8, 30), (24, 20)],
                sustain=3, fadeout=16000),
        drum("kick", kick_wave(), 64),
        drum("snare", snare_wave(), 58, 0x78),
        drum("clap", clap_wave(), 60, 0x80),
        drum("tom", tom_wave(), 48),
        drum("hat", hat_wave(), 40, HAT_PAN),
        drum("open hat", open_hat_wave(), 34, HAT_PAN),
        drum("shaker", shaker_wave(), 30, SHAKER_PAN),
        drum("tambourine", tambourine_wave(), 30, RIDE_PAN),
        drum("crash", crash_wave(), 40, 0x48),
        drum("ride", ride_wave(), 34, RIDE_PAN),
        drum("reversed crash", reverse_crash_wave(), 40, 0x80),
        drum("kick body", kick_layer_wave(), 64),
        pitched("last hit", hit, hit_rate, True, volume=30, envelope=HIT_ENVELOPE, fadeout=RELEASE),
        pitched("airy lead", airy, airy_rate, (airy_start, airy_loop), volume=40,
                envelope=[(0, 56), (2, 64), (20, 60)], sustain=2, fadeout=RELEASE, vibrato=(0, 40, 3, 10)),
        pitched("pad right", pad_right, pad_right_rate, True, volume=28, envelope=[(0, 40), (4, 56), (14, 64)],
                sustain=2, fadeout=RELEASE),
        pitched("echo", echo, echo_rate, True, volume=ECHO_VOLUME, envelope=LEAD_ENVELOPE, sustain=3,
                fadeout=RELEASE, vibrato=LEAD_VIBRATO),
        pitched("sub", sub, sub_rate, True, volume=40, envelope=[(0, 48), (2, 64)], sustain=1, fadeout=RELEASE),
        pitched("hall", hall, hall_rate, True, volume=24, envelope=HALL_ENVELOPE, sustain=2,
                fadeout=HALL_RELEASE),
        pitched("chip", chip, chip_rate, True, volume=20, envelope=[(0, 64), (3, 56), (12, 44)], sustain=2,
                fadeout=RELEASE, panning=CHIP_PAN),
        pitched("vox", vox, vox_rate, (vox_attack, vox_loop), volume=52, envelope=LEAD_ENVELOPE, sustain=3,
                fadeout=RELEASE, vibrato=VOX_VIBRATO, chop=vox_chop),
        drum("room left", room_tail_wave(0), ROOM_TAIL_VOLUME, 0x00),
        drum("room right", room_tail_wave(1), ROOM_TAIL_VOLUME, 0xFF),
    ] + [pitched("vox " + side, vox, vox_rate * 2 ** (cents / 1200), (vox_attack, vox_loop), volume=VOX_DOUBLE_VOLUME,
                 envelope=LEAD_ENVELOPE, sustain=3, fadeout=RELEASE, vibrato=VOX_VIBRATO, panning=pan)
         for side, cents, pan in VOX_DOUBLES]


DEFAULT_VOLUME = {}      # instrument number: its sample's volume, filled from instruments()
