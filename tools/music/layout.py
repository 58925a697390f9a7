"""The module's fixed layout: timing, order list, channels and instrument numbers."""

ROWS = 64
BAR = 32                 # rows
HALF_BAR = 16
BEAT = 8
STEP = 2                 # rows in a sixteenth note
SPEED, TEMPO = 3, 121
ORDERS = [0, 1, 4, 5, 6, 7, 8, 9, 2, 3] + list(range(10, 27))
# Where a player that loops the module goes on after the end: the broken
# beat, from which the climax follows again. Nothing touches the
# global volume, so the loop is heard at full level.
RESTART = 17
# The first order of each section: the verse and the chorus (sixteen bars),
# the dark middle and the climb, the dark middle's line again over the
# broken beat, the climax in F sharp minor and the end.
VERSE_START, CHORUS_START, DARK_START, CLIMB_START, BROKEN_START, CLIMAX_START, OUTRO_START = (
    3, 7, 11, 15, 17, 21, 25)
HOOK_ORDERS = 4          # the hook is eight bars: call, answer, call, second answer

# Sixteen channels, each with one job. A chord is voiced open over three
# channels (lowest, middle and top voice), for the held pad and for the stabs
# alike. The kick is two layers struck together: the kick with its click on
# KICKS (which also carries the toms) and its body alone, in phase, on
# KICK_BODY, so that the body sums to twice the level one channel can reach.
# Five more carry the sub under the bass, the hall (the melody's reverb, two
# voices so that one note's tail rings on while the next one sounds), the
# chip arpeggio and the counter-melody; then the backbeat's room, one side
# each, and the vox's two doubles, one side each.
CHANNELS = 25
(KICKS, BASS, PAD_LOW, PAD_MID, PAD_TOP, LEAD, SNARES, HATS, EXTRA, CYMBALS, ECHO, RIDE,
 STAB_LOW, STAB_MID, STAB_TOP, KICK_BODY, SUB, HALL_A, HALL_B, ARP, COUNTER_LINE, ROOM_LEFT, ROOM_RIGHT,
 DOUBLE_LEFT, DOUBLE_RIGHT) = range(CHANNELS)
ROOMS = (ROOM_LEFT, ROOM_RIGHT)
DOUBLES = (DOUBLE_LEFT, DOUBLE_RIGHT)
HALLS = (HALL_A, HALL_B)
PADS = (PAD_LOW, PAD_MID, PAD_TOP)
STABS = (STAB_LOW, STAB_MID, STAB_TOP)

(BELL, VOICE, BASS_SYNTH, PAD, STAB,
 KICK, SNARE, CLAP, TOM, HAT, OPEN_HAT, SHAKER, TAMBOURINE, CRASH, RIDE_CYMBAL, REVERSE_CRASH,
 KICK_LAYER, HIT, AIRY, PAD_RIGHT, ECHO_LEAD, SUB_SYNTH, HALL, CHIP, VOX, ROOM_TAIL_LEFT, ROOM_TAIL_RIGHT, VOX_LEFT,
 VOX_RIGHT) = range(1, 30)
KICKS_INSTRUMENTS = {KICK, KICK_LAYER}
DRUM_INSTRUMENTS = {KICK, SNARE, CLAP, TOM, HAT, OPEN_HAT, SHAKER, TAMBOURINE, CRASH, RIDE_CYMBAL,
                    REVERSE_CRASH, KICK_LAYER, ROOM_TAIL_LEFT, ROOM_TAIL_RIGHT}
ROW_SECONDS = SPEED * 2.5 / TEMPO

TONE_PORTA, SET_PANNING, SAMPLE_OFFSET = 0x3, 0x8, 0x9
OFFSET_FRAMES = 256      # frames a step of 9xx skips
SET_SPEED = 0xF
EXTENDED, NOTE_DELAY = 0xE, 0xD0   # EDx: the note starts x ticks into its row
ARPEGGIO_EFFECT, PORTA_UP, PORTA_DOWN = 0x0, 0x1, 0x2
PORTA_SPEED = 0x20       # 3xx: two semitones a tick, a quick scoop into the note
# 8xx positions for pads, echoes and thrown stabs (kick, bass, lead and snare
# stay centred). The players pan linearly: a voice hard to one side peaks 6 dB
# higher there than centred, for 3 dB more loudness, so nothing is thrown
# further out than this; the mix stays wide enough (side 12 dB under mid).
WIDE_LEFT, WIDE_RIGHT = 0x40, 0xC0


def vol(level):
    """Volume-column 'set volume', 0..64."""
    return 0x10 + max(0, min(64, int(round(level))))


def vol_slide(step):
    """Volume-column slide per tick: up for a positive step, down for a negative one."""
    return (0x70 + step) if step > 0 else (0x60 - step)
