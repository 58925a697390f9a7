#!/usr/bin/env python3
"""Renders the instrument samples the module uses from the FluidR3 General
MIDI SoundFont (Debian's fluid-soundfont-gm, MIT licence), one note at a time
with fluidsynth, into tools/music/samples/ as 16-bit mono WAV files.

The module is built from the committed WAV files, so this is run only to
change or add a sample: it needs the packages fluidsynth and fluid-soundfont-gm;
building the module needs neither.

Usage: render_samples.py [SOUNDFONT] [OUT_DIR]
"""
import os
import struct
import subprocess
import sys
import tempfile
import wave

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
DRUM_CHANNEL = 9                 # General MIDI's channel 10: programs choose the kit
TICKS_PER_BEAT = 480
TEMPO_US = 500000                # a beat a half second: one tick is 1/960 s
SILENT = 3                       # |sample| at or under this ends a trimmed tail (about -80 dBFS)

# name: (channel, program, key, velocity, held seconds, kept seconds, rate in Hz)
# The kits are General MIDI's drum channel with the program choosing the kit
# (0 Standard, 16 Power, 24 Electronic). Cymbals and toms are rendered at
# 32 kHz (16 kHz of bandwidth, a third less data than 44.1 kHz), the rest at
# 44.1 kHz. The voice is General MIDI's "Voice Oohs" (program 53) held on C5
# (key 72), long enough for the generator to find a loop in its sustain; the
# airy lead is "Lead 4 (chiff)" (program 84), held on C5 the same way.
MELODY_CHANNEL = 0
SAMPLES = {
    "kick-power": (DRUM_CHANNEL, 16, 36, 127, 0.1, 0.35, 44100),
    "snare-power": (DRUM_CHANNEL, 16, 38, 120, 0.1, 0.4, 44100),
    "clap": (DRUM_CHANNEL, 0, 39, 120, 0.1, 0.25, 44100),
    "hat-closed": (DRUM_CHANNEL, 0, 42, 110, 0.1, 0.2, 44100),
    "hat-open": (DRUM_CHANNEL, 0, 46, 110, 0.1, 0.8, 44100),
    "shaker": (DRUM_CHANNEL, 0, 70, 100, 0.1, 0.12, 44100),
    "tambourine": (DRUM_CHANNEL, 0, 54, 100, 0.1, 0.36, 44100),
    "crash": (DRUM_CHANNEL, 0, 49, 120, 0.1, 2.4, 32000),
    "ride": (DRUM_CHANNEL, 0, 51, 110, 0.1, 1.4, 32000),
    "tom": (DRUM_CHANNEL, 24, 45, 120, 0.1, 0.6, 32000),
    "voice-c5": (MELODY_CHANNEL, 53, 72, 110, 1.2, 1.0, 32000),
    "chiff-c5": (MELODY_CHANNEL, 84, 72, 110, 1.2, 0.6, 32000),
}


def variable_length(value):
    """A MIDI variable-length quantity."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def midi_file(channel, program, key, velocity, held):
    """A type-0 Standard MIDI File playing one note."""
    ticks = int(round(held * 1000000 / TEMPO_US * TICKS_PER_BEAT))
    events = (variable_length(0) + b"\xff\x51\x03" + TEMPO_US.to_bytes(3, "big")
              + variable_length(0) + bytes([0xC0 | channel, program])
              + variable_length(0) + bytes([0x90 | channel, key, velocity])
              + variable_length(ticks) + bytes([0x80 | channel, key, 0])
              + variable_length(TICKS_PER_BEAT * 8) + b"\xff\x2f\x00")
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_BEAT)
            + b"MTrk" + struct.pack(">I", len(events)) + events)


def render(soundfont, entry, folder):
    """The note rendered by fluidsynth (no reverb, no chorus), as mono frames."""
    channel, program, key, velocity, held, kept, rate = entry
    midi = os.path.join(folder, "note.mid")
    wav = os.path.join(folder, "note.wav")
    with open(midi, "wb") as out:
        out.write(midi_file(channel, program, key, velocity, held))
    subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", str(rate),
                    "-T", "wav", "-O", "s16", "-F", wav, soundfont, midi],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with wave.open(wav, "rb") as source:
        channels = source.getnchannels()
        data = source.readframes(source.getnframes())
    values = struct.unpack("<%dh" % (len(data) // 2), data)
    mono = [sum(values[i:i + channels]) / channels for i in range(0, len(values), channels)]
    start = next(i for i, v in enumerate(mono) if abs(v) > SILENT)
    mono = mono[start:start + int(kept * rate)]
    while mono and abs(mono[-1]) <= SILENT:
        mono.pop()
    return mono


def write_wav(path, frames, rate):
    """16-bit mono, peak-normalised to full scale less a decibel."""
    top = max(abs(v) for v in frames) or 1.0
    scale = 29200 / top
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(struct.pack("<%dh" % len(frames), *(int(round(v * scale)) for v in frames)))


def main(argv):
    soundfont = argv[1] if len(argv) > 1 else SOUNDFONT
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[2] if len(argv) > 2 else os.path.join(here, "samples")
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, entry in SAMPLES.items():
            frames = render(soundfont, entry, scratch)
            rate = entry[-1]
            write_wav(os.path.join(folder, name + ".wav"), frames, rate)
            print("%-18s %6.3f s at %d Hz" % (name, len(frames) / rate, rate))


if __name__ == "__main__":
    main(sys.argv)
