"""The module's fixed layout: timing, order list, channels and instrument numbers."""



ROWS = 64
BAR = 32                 # rows
HALF_BAR = 16
BEAT = 8
STEP = 2                 # rows in a sixteenth note
SPEED, TEMPO = 3, 121
ORDERS = [0, 1, 4, 5, 6, 7, 8, 9, 2, 3] + list(range(10, 27))
RESTART = 18
CHANNELS = 8
KICKS, BASS, CHORDS, LEAD, SNARES, HATS, EXTRA, CYMBALS = range(CHANNELS)
# Chords are voiced: each shape is one inversion of a triad (or a bare fifth),
# given as semitones above its lowest note, with that lowest note doubled an
# octave up. A chord is played on its lowest note with the shape's instrument.
SHAPES = [("m", 0, (0, 3, 7, 12)), ("m", 1, (0, 4, 9, 12)), ("m", 2, (0, 5, 8, 12)),
          ("", 0, (0, 4, 7, 12)), ("", 1, (0, 3, 8, 12)), ("", 2, (0, 5, 9, 12)),
          ("5", 0, (0, 7, 12))]
LEAD_SYNTH, BELL, FLUTE, BASS_SYNTH = range(1, 5)
PAD_FIRST = 5                               # one pad instrument per shape...
STAB_FIRST = PAD_FIRST + len(SHAPES)        # ...and a stab for each shape the stabs reach:
STAB_SHAPES = (0, 3, 4, 5, 6)               # the tune never stabs a minor chord's inversions
KICK, SNARE, CLAP, TOM, HAT, CRASH, BRIGHT_LEAD = range(STAB_FIRST + len(STAB_SHAPES), STAB_FIRST + len(STAB_SHAPES) + 7)
DRUM_INSTRUMENTS = {KICK, SNARE, CLAP, TOM, HAT, CRASH}
SAMPLE_RATE = 8363       # Hz: XM plays a sample unshifted at C-4 at this rate
CYCLE = 32               # frames in one period of a pitched waveform at C-4 (261 Hz)

TONE_PORTA, SET_PANNING = 0x3, 0x8
GLOBAL_SLIDE, SET_SPEED = 0x11, 0xF
PORTA_SPEED = 0x20       # 3xx: two semitones a tick, a quick scoop into the note
# 8xx positions for pads, echoes and thrown stabs (kick, bass, lead and snare stay centred).
WIDE_LEFT, WIDE_RIGHT = 0x10, 0xF0


def vol(level):
    """Volume-column 'set volume', 0..64."""
    return 0x10 + max(0, min(64, int(round(level))))


def vol_slide(step):
    """Volume-column slide per tick: up for a positive step, down for a negative one."""
    return (0x70 + step) if step > 0 else (0x60 - step)


def rate_of(relative_note):
    """Frames a second of a sample played at C-4 with this relative note."""
    return SAMPLE_RATE * 2 ** (relative_note / 12)
