"""The melodies, as phrase strings in sixteenths."""

# The hook, eight bars in sixteenths over Dm | Bb | F | C | Dm | Bb | Gm | Asus4 A:
# a call and its answer, twice. The call: three quick notes down and a leap
# up from the last onto a long note that lands off the beat (on the "and" of
# two) and is held through the bar; it comes twice, the second time falling
# further (F, D, C) and leaping a seventh onto B flat. The answer turns the
# call's rhythm round: long-short, long-short, rocking between the chord's
# top two notes and falling to its root (quarter, eighth, quarter, eighth,
# quarter), then climbing in quick notes and dropping a sixth onto a long
# one. The second call leaps a tenth onto the top D; its answer rocks the
# same way on G minor and ends on a 4-3 suspension. Every note on a strong
# beat is a tone of its chord; the top is D6 (E6 in the last chorus).
HOOK = [
    "F5:2 E5:2 D5:2 A5:10",
    "F5:2 D5:2 C5:2 Bb5:10",
    "C6:4 A5:2 C6:4 A5:2 F5:4",
    "G5:2 A5:2 C6:4 E5:6 -:2",
    "F5:2 E5:2 D5:2 A5:10",
    "F5:2 D5:2 Bb4:2 D6:10",
    "D6:4 Bb5:2 D6:4 Bb5:2 G5:4",
    "A5:4 D6:4 C#6:6 -:2",
]
# The hook's head, all that the intro and the drop give away of it: the
# call's first bar, then a bar's rest; in the intro's second order moved
# onto G minor (its leap lands on the chord's fifth).
INTRO_HEADS = [[HOOK[0], "-:16"], ["Bb5:2 A5:2 G5:2 D6:10", "-:16"]]
DROP_HOOK = [HOOK[0]]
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
# sentences, the second answered a third lower; the last climbs to the top.
VERSE = [
    "A4:3 D5:3 E5:2 F5:3 E5:3 D5:2",
    "E5:3 D5:3 C5:2 G4:6 -:2",
    "F4:3 Bb4:3 C5:2 D5:3 C5:3 Bb4:2",
    "C#5:3 B4:3 A4:2 E4:6 -:2",
    "F5:3 D5:3 Bb4:2 D5:3 F5:3 D5:2",
    "E5:3 G5:3 C6:2 G5:6 -:2",
]
# A second line under the verse's last order, entering a sixteenth late:
# the fifth of B flat falling to the third of C, tones of their chords (a
# seventh held under the pad's root would rub a semitone against it).
VERSE_COUNTER = ["-:2 F4:14", "-:2 E4:14"]
BREAKDOWN = [
    "D5:6 C5:2 Bb4:6 C5:2",
    "D5:8 F5:6 G5:2",
    "A5:6 G5:2 F5:8",
    "D5:8 C#5:4 E5:2 A5:2",
]
BRIDGE_CALL = [
    "D5:6 F5:2 Bb5:8",
    "A5:6 G5:2 F5:8",
    "G5:6 Bb5:2 D6:8",
    "A5:6 F5:2 D5:8",
]
# The airy lead's long notes over the bell's call in the bridge.
BRIDGE_HOLD = ["-:4 D5:12", "-:4 C5:12", "-:4 D5:12", "-:4 F5:12"]
# The lead's answer on the way back from the bridge's drop.
BRIDGE_ANSWER = [
    "F5:4 Bb5:4 D6:8~",
    "E6:8 C6:8",
]
# The bell's broken chords under the answer: three-three-two.
BRIDGE_BELL = [
    "D5:3 Bb4:3 F4:2 D5:3 Bb4:3 F4:2",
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
# The payoff (written in D minor, played a tone up), the last chorus's second
# half: the call a third higher, leaping to the top D, then falling further
# and leaping a sixth onto it again; then the answer goes somewhere new: its
# rocking figure stays at the top and holds C over the change of chord (a
# tone of both); the last four bars fall from the top broadly (dotted
# quarters, an eighth and half notes) and hold D over the change onto the
# dominant, a suspension that falls onto its third, accented, so that the
# final chord resolves it.
PAYOFF = [
    "A5:2 G5:2 F5:2 D6:10",
    "D6:2 Bb5:2 F5:2 D6:10",
    "C6:4 A5:2 C6:4 A5:2 C6:12",
    "G5:4 E5:2 G5:2",
    "D6:6 C6:2 A5:4 D6:4",
    "D6:6 C6:2 Bb5:3 C6:3 D6:2",
    "Bb5:6 C6:2 D6:16",
    "C#6:6! -:2",
]
# The coda (in E minor), the closing phrase over the last chord: the call
# once more, its leap landing on the tonic, held; then the answer's
# three-three-two falling over C, and the leading tone over B, which the
# final hit resolves onto E (order 26 row 0).
CODA = ["B5:2 A5:2 G5:2 E6:10", "E6:3 D6:3 C6:2 D#6:6 F#6:2"]
CODA_END = "E-6"
# The last chorus's own counter-melody for its second half (written in D
# minor, played a tone up): a riff of dotted quarters and a quarter
# (three-three-two in eighths, the hook's grouping at half speed) that climbs
# where the hook falls, and holds the fifth under the hook's suspension.
COUNTER_HOOK = [
    "A4:6 D5:6 F5:4",
    "F5:6 D5:6 F5:4",
    "A4:6 C5:6 F5:4",
    "G5:6 E5:6 C5:4",
    "A4:6 D5:6 F5:4",
    "F5:6 D5:6 F5:4",
    "D5:6 Bb4:6 D5:4",
    "E5:8 E5:6 -:2",
]
