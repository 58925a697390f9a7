"""The melodies, as phrase strings in sixteenths (one string an order, two
bars), written against the chord plan in harmony.py.

The hook is syncopated: its notes start off the beat (on the second or
fourth sixteenth, or on the "and") and the note that lands on a chord pushed
ahead of the bar line ties over it. Every note the melody holds on a strong
beat (each half bar) is a tone of its chord."""

# The hook: the call turns round the top of D minor by step (A, C, D, back
# to C) off the beat and sinks onto B flat an eighth ahead of the bar, tied
# over the pushed chord; then it climbs back by step (A, B flat, C, D). The
# answer steps down from B flat in the call's rhythm, rises through C onto
# the top F and falls over F onto the leading tone. The second call is the
# first, its climb bent onto E7 (G sharp, the leading tone of A); the second
# answer reaches E flat over the Neapolitan and hangs on D over A7.
HOOK = [
    "-:2 A5:3 C6:3~ D6:2 C6:4 Bb5:6^ -:2 A5:2 Bb5:3 C6:3 D6:2",
    "-:2 Bb5:3 A5:3~ G5:2 C6:4^ E6:2 F6:4 -:2 E6:2 C6:3 A5:3 C#6:2",
    "-:2 A5:3 C6:3~ D6:2 C6:4 Bb5:6^ -:2 A5:2 G#5:3 B5:3 D6:2",
    "-:2 Bb5:3 A5:3~ G5:2 Bb5:4^ Eb6:2 D6:6 -:2 C#6:2 E6:3 D6:3v",
]
# The intro's music box: the call an octave down, then the answer's tail.
INTRO_BELL = [HOOK[0], HOOK[1]]
DROP_HOOK = "-:2 A5:3 C6:3 D6:2 C6:4 Bb5:6 -:2 A5:2 Bb5:2 C6:6"
# The verse, swung, on the pulse lead: the hook's rhythm low, its turn
# answered a third up, over the line cliche and the Neapolitan.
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
    "-:6 F5:6^ E5:2 D5:2 -:3 G5:5^ E5:3 C#5:5",
]
RIFF_CELLS = {   # a bar of the riff over each chord: sixteenths
    "Dm/D": "D5 F5 A5", "Gm/D": "D5 G5 Bb5", "Bbm/Db": "Db5 F5 Bb5",
    "C#dim7/D": "C#5 E5 G5 Bb5 G5 E5", "A/C#": "C#5 E5 A5",
}
# The landing: the lead holds and a sweep rises under it onto the dominant.
LANDING = "-:2 F5:6 E5:2 D5:2 C5:4 -:2 A5:6 -:3 C#6:3 E6:2"
# The broken beat carries the hook whole, its answer turned at the end onto
# C#7 (G sharp, E sharp) for F sharp minor.
BREAK = [HOOK[0], "-:2 Bb5:3 A5:3~ G5:2 C6:4^ E6:2 F6:4 -:2 E6:2 C6:3 G#5:3 F6:2"]
# The climax in F sharp minor, a major third over D minor: the hook once,
# plainly, then one long line of eight bars, the solo: up an octave from C#6
# to C#7 at its peak, bent into its long notes, glides, grace notes a
# sixteenth before the beat, a blue C over D falling chromatically, a run
# down through D sharp onto the dominant's E sharp.
CLIMAX_SHIFT = 4
SOLO = [
    "-:2 C#6:1 F#6:4^ A6:3 G#6:3 B6:3~ -:1 A6:3 F#6:2 C7:1 B6:1 A6:2 G#6:3 F6:2 G#6:1",
    "-:2 D6:1 F#6:2 B6:5^ A6:3 G6:2 D6:1 -:1 F#6:2 G#6:1 F#6:2 E6:1 D#6:1 F6:3 G#6:3 B6:2",
    "-:2 C#6:1 C#7:7^ B6:3 A6:1 F#6:2 A6:3 G6:1 F#6:2 E6:1 F#6:3 -:1 G#6:2 B6:3",
    "-:1 A6:1 B6:5~ A6:2 F#6:1 G#6:3 E6:3 -:1 C#6:2 E6:3 G#6:2 A6:2 G#6:3 F6:3",
]
# The counter-melody under the hook in F sharp minor: long notes that move
# where the hook holds, rising against its fall.
COUNTER = [
    "C#5:6 A4:8 D5:10 F#5:8",
    "D5:10 B4:6 C#5:10 B4:6",
]
# The coda over the last chord: up the tonic chord, a fall, and a rising
# flourish up the dominant in sixteenths onto the final hit's E.
CODA = "-:2 C#6:2 F#6:3 A6:3 C#7:6 -:2 B6:2 A6:2 F#6:2 B4:1 C#5:1 F5:1 G#5:1 B5:1 C#6:1 D6:1 F6:1"
CODA_END = "F#6"
