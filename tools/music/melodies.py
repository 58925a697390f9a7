"""The melodies, as phrase strings in sixteenths."""

# The hook, eight bars in sixteenths over Dm | Bb | F | C | Dm | Bb | Gm | Asus4 A.
# Its cell is a leap up from a short note onto a long one, fallen back from
# in three-three-two: a fifth in the first bar, the same a third lower in the
# second, widened to an octave in the third, the call closing on the third
# of C. The answer opens with the call's first bar, leaps the octave from D,
# climbs to the top D over G minor and ends on a 4-3 suspension.
HOOK = [
    "D5:2 A5:4 F5:2 A5:3 G5:3 F5:2",
    "Bb4:2 F5:4 D5:2 F5:3 E5:3 D5:2",
    "C5:2 C6:4 Bb5:2 A5:3 G5:3 F5:2",
    "G5:2 E5:4 D5:2 E5:6 -:2",
    "D5:2 A5:4 F5:2 A5:3 G5:3 F5:2",
    "D5:2 D6:4 C6:2 Bb5:3 A5:3 Bb5:2",
    "G5:2 Bb5:4 D6:2 D6:3 C6:3 Bb5:2",
    "A5:2 D6:6 C#6:6 -:2",
]
# The drop states the call's first two bars, its second held.
DROP_HOOK = [HOOK[0], "Bb4:2 F5:4 D5:2 F5:8"]
# The second voice under the hook's repeat in chorus 1 (its first statement
# has the pad's twin on the right instead): long-short-long against the
# hook's triplet feel, rising where the hook falls.
COUNTER = [
    "D5:6 E5:2 F5:8",
    "F5:8 D5:4 F5:4",
    "D5:6 G4:2 D5:6 F5:2",
    "E5:8 E5:4 A4:4",
]
# The verse: the hook's 3+3+2 cell, low and conversational; two-bar
# sentences, the second answered a third lower, the second pair climbing.
VERSE = [
    "A4:3 D5:3 E5:2 F5:3 E5:3 D5:2",
    "E5:3 D5:3 C5:2 G4:6 -:2",
    "F4:3 Bb4:3 C5:2 D5:3 C5:3 Bb4:2",
    "C#5:3 B4:3 A4:2 E4:6 -:2",
    "A4:3 D5:3 E5:2 F5:3 G5:3 A5:2",
    "G5:3 E5:3 D5:2 C5:4 D5:2 E5:2",
    "F5:3 D5:3 Bb4:2 D5:3 F5:3 D5:2",
    "E5:3 G5:3 C6:2 G5:6 -:2",
]
# A line cliche under the verse's second half, entering a sixteenth late.
VERSE_COUNTER = ["-:2 A4:14", "-:2 G4:14", "-:2 F4:14", "-:2 E4:10 -:4"]
BREAKDOWN = [
    "D5:6 C5:2 Bb4:6 C5:2",
    "D5:8 F5:6 G5:2",
    "A5:6 G5:2 F5:8",
    "D5:8 C#5:4 E5:2 A5:2",
]
SOLO = [
    "A5:2 D6:2 C6:2 A5:2 F5:2 G5:2 A5:2 C6:2",
    "E6:4~ D6:2 C6:2 G5:4 A5:2 G5:2",
    "D6:2 C6:2 Bb5:2 A5:2 Bb5:4 C6:2 D6:2",
    "E6:6 C#6:2 A5:4 E5:2 C#5:2",
]
BRIDGE_CALL = [
    "D5:6 F5:2 Bb5:8",
    "A5:6 G5:2 F5:8",
    "E5:6 G5:2 C6:8",
    "D6:6 C6:2 A5:8",
]
BRIDGE_ANSWER = [
    "Bb5:8 D6:8~",
    "C6:6 A5:2 F5:8",
    "G5:4 Bb5:4 D6:8~",
    "E6:8 C6:8",
]
# The bell's broken chords under the bridge's answer: three-three-two.
BRIDGE_BELL = [
    "F5:3 D5:3 Bb4:2 F5:3 D5:3 Bb4:2",
    "C6:3 A5:3 F5:2 C6:3 A5:3 F5:2",
    "D5:3 Bb4:3 G4:2 D5:3 Bb4:3 G4:2",
    "G5:3 E5:3 C5:2 G5:3 E5:3 C5:2",
]
# The break recalls the hook's head over the bass riff and answers it with a
# climb that the riser takes over.
BREAK_CALL = [HOOK[0], "-:4 F5:2 G5:2 A5:3 C6:3 D6:2"]
# The riser: up through B flat, then B major, a hit on beat three of the last
# bar, one beat of break over the hit's tails, and a run up to the leading
# tone with the snare into E minor.
STOP_ROW = 48            # the hit that starts the break before the last chorus
RUN_ROW = 56             # one beat later the run into the last chorus starts
RISER = ["D5:4 F5:4 Bb5:4 C6:2 D6:2", "D#6:4 F#6:4 B5:4!"]
RUN = ["A#5:1 B5:1 C#6:1 D#6:1!"]   # on the bright lead that the last chorus opens with
# The payoff (written in D minor, played a tone up): the last chorus's
# repeat opens with the call's leap a sixth up to the top, answered from
# there, and its last two bars climb to the top again and fall onto the
# leading tone, so that the final hit resolves it.
PAYOFF = ["A5:2 F6:4 D6:2 F6:3 E6:3 D6:2", "D6:2 F6:4 D6:2 D6:3 C6:3 Bb5:2"]
LAST_HOOK = ["G5:2 Bb5:4 D6:2 D6:3 E6:3! F6:2", "D6:2 E6:6 C#6:6 -:2"]
# The coda (in E minor): the call's first bar on the bell, coming to rest on
# the tonic.
CODA = ["E5:2 B5:4 G5:2 B5:3 A5:3 G5:2", "E5:16"]



# The last chorus's own counter-melody for its repeat (written in D minor,
# played a tone up): a riff of dotted quarters and a quarter (three-three-two
# in eighths, the hook's grouping at half speed) that climbs where the hook
# falls, and holds the fifth under the hook's suspension.
COUNTER_HOOK = [
    "A4:6 D5:6 F5:4",
    "F5:6 D5:6 F5:4",
    "D5:6 Bb4:6 D5:4",
    "E5:8 E5:6 -:2",
]
