"""The melodies, as phrase strings in sixteenths (one string an order, two
bars), written against the chord plan in harmony.py.

The hook is one cell said four times in four bars: two short notes on the
beat, a rest, and a leap onto a long note on the last sixteenth of the
beat, held across the next; the note that lands on a chord pushed ahead of
the bar line ties over it. Every note the melody holds on a strong beat
(each half bar) is a tone of its chord."""

# The hook: one cell, two short notes on one pitch, a sixteenth's rest and a
# leap of a sixth up onto a long note bent into from below (clapped:
# ta-ta . taaa), four times in four bars, then a fall by step. The call leaps
# A to F over D minor and falls onto D, tied over the pushed B flat, and
# throws the cell again from F to D; the answer leaps B flat to G and A to F
# and falls onto the leading tone C sharp. The second call's cell leaps from
# G sharp, the leading tone of A; the second answer falls through the
# Neapolitan E flat and ends on the cell's repeated notes stepping down,
# E, D, C sharp.
HOOK = [
    "A5:1! A5:1 -:1 F6:7^ E6:2 C6:2 D6:10 F5:1! F5:1 -:1 D6:5",
    "Bb5:1! Bb5:1 -:1 G6:7^ E6:2 C6:4 A5:1! A5:1 -:1 F6:7^ E6:2 C#6:4",
    "A5:1! A5:1 -:1 F6:7^ E6:2 C6:2 D6:10 G#5:1! G#5:1 -:1 E6:5",
    "Bb5:1! Bb5:1 -:1 G6:7^ F6:2 Eb6:2 D6:2 E6:1! E6:1 -:1 D6:5 C#6:6v -:2",
]
# The intro's music box: the call and the answer.
INTRO_BELL = [HOOK[0], HOOK[1]]
# The drop: the call, its second cell leaping onto the pushed C.
DROP_HOOK = "A5:1! A5:1 -:1 F6:7^ E6:2 C6:2 D6:10 F5:1! F5:1 -:1 E6:5"
# The verse, swung, low and conversational on the vox: a line in threes and
# twos that talks over the line cliche and the Neapolitan, where the hook
# leaps and holds.
VERSE = [
    "-:2 F5:3 A5:3 A5:2 G5:4 F5:6 -:2 E5:2 F5:3 G5:3 A5:2",
    "-:2 F5:3 D5:3 D5:2 C5:4 D5:2 -:4 E5:2 C#5:3 E5:3 G5:2 -:2",
    "-:2 F5:3 A5:3 A5:2 G5:4 F5:6 -:2 E5:2 F5:3 A5:3 C6:2",
    "-:2 F5:3 D5:3 D5:2 G5:4 B4:2 -:2 Eb5:2 G5:3 Bb5:1 A5:4 C#6:2 E6:2",
]
# The climb: the hook's turn (a note, the step under it and back) a step
# higher on each chord as the bass rises, then the dominant held back and a
# stop before the chorus.
CLIMB = [
    "-:2 D5:1 C5:1 D5:4 -:2 E5:1 D5:1 E5:4 -:2 F5:1 E5:1 F5:4 -:2 G#5:1 F#5:1 G#5:4",
    "-:2 A5:1 G5:1 A5:4 -:2 B5:1 A5:1 B5:4 -:2 E6:2 D6:4 -:1 C#6:3 E6:2 G6:2v",
]
# The dark middle, on the airy lead: long notes that enter late, over the
# pedal; the bell's riff under them, three notes against the beat on the
# minor chords, the diminished chord in sixteenths.
DARK = [
    "-:6 A5:10^ -:3 G5:5^ E5:3 Bb5:5",
    "-:6 Bb5:6^ A5:2 G5:2 -:3 Db6:5^ F5:3 Bb5:5",
    "-:6 F5:6^ E5:2 D5:2 -:3 G5:5^ Bb5:3 E5:5",
    "-:6 D6:6^ C6:2 Bb5:2 -:3 Db6:5^ Bb5:3 F5:5",
]
RIFF_CELLS = {   # a bar of the riff over each chord: sixteenths
    "Dm/D": "D5 F5 A5", "Gm/D": "D5 G5 Bb5", "Bbm/Db": "Db5 F5 Bb5",
    "C#dim7/D": "C#5 E5 G5 Bb5 G5 E5", "A/C#": "C#5 E5 A5",
}
RIFF_CELLS["C#7"] = "C#5 F5 G#5"
# The dark middle's line comes back over the broken beat, sung by the vox
# with the band under it: as it was, then gliding down into its third bar,
# then an octave higher, climbing; its last bar turns from B flat minor onto
# C#7 (D flat and F are its C sharp and E sharp) and rises to G sharp.
RETURN = [
    DARK[0],
    "-:6 Bb5:6^ A5:2~ G5:2 -:3 Db6:5^ F5:3 Bb5:5",
    "-:6 F6:6^ E6:2 D6:2 -:3 G6:5^ Bb6:3 E6:5",
    "-:6 D6:6^ C6:2 Bb5:2 -:3 Db6:5^ F5:3 G#5:5",
]
# The hook's cell in the line's first gap of each order, over D minor and G
# minor, as the call and the answer open.
RETURN_CALLS = ["A5:1! A5:1 -:1 F6:3 -:26", "Bb5:1! Bb5:1 -:1 G6:3 -:26"] * 2
# The climax in F sharp minor, a major third over D minor: the call and the
# answer plainly, then the hook's second half developed: its first leap
# widened to an octave (C#6 to C#7, the peak), then D6 to D7, each sliding
# down from its top note as a singer's run; its last cell bent onto the
# sus4's B and sliding down to E sharp.
CLIMAX_SHIFT = 4
PEAK = [
    "C#6:1! C#6:1 -:1 C#7:7^ B6:2~ A6:2~ F#6:10~ C6:1! C6:1 -:1 G#6:5",
    "D6:1! D6:1 -:1 D7:7^ B6:2~ G6:2~ A6:2 G#6:1! G#6:1 -:1 B6:5^ G#6:4~ F6:4v",
]
# Under the hook in F sharp minor the dark middle's line comes back as its
# counter-melody, in its own rhythm (long notes entering late, bent into),
# on the airy lead that first sang it: the song's two themes at once.
COUNTER = [
    "-:6 A5:8^ -:5 F#5:5^ D5:3 A5:5",
    "-:6 D5:6^ C#5:2 B4:2 -:3 E5:5^ C#5:2 -:1 F5:5",
]
# The coda over the last chord: up the tonic chord for a bar; then a
# written slowing down: each note a little later than the grid would place
# it, by note delays ((row, ticks late, note)), falling over D and rising
# over C#7 onto C#7 held, and a pause before the final hit.
CODA = "-:2 C#6:2 F#6:3 A6:3 C#7:6"
CODA_SLOWING = [(32, 0, "A6"), (34, 0, "F#6"), (36, 0, "D6"), (38, 1, "A5"), (41, 0, "D6"), (43, 2, "F#6"),
                (48, 0, "G#6"), (51, 0, "B6"), (54, 1, "C#7")]
CODA_HELD_TO = 58        # row: the last note let go; the band has stopped; a breath before the final hit
CODA_END = "F#6"
