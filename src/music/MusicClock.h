#pragma once

// The music clock: which sample frame of the song is being heard now. Live,
// it is the sound device's count of frames played, less the output's
// latency, while that count is trustworthy, and the steady clock while it is
// not; in the capture, the offline clock of the pictures.
//
// Two kinds of frames meet here and are kept apart by name: audio frames
// (sample frames of the output, one sample per channel, 44100 a second) and
// video frames (pictures, 60 a second).

#include "music/Timing.h"

#include <cstdint>
#include <limits>

using AudioFrames = std::int64_t;   // a count or a position in sample frames; signed, for differences
using VideoFrame = std::uint64_t;   // a picture's number, from 1

constexpr AudioFrames NoCount = std::numeric_limits<AudioFrames>::min();
constexpr AudioFrames NoSongEnd = std::numeric_limits<AudioFrames>::max();

// The audio frame picture `picture` shows in the capture: the one heard
// (picture - 1) / 60 s after the start, on every run alike.
AudioFrames capturedAudioFrame(VideoFrame picture);

// Audio frames the steady clock has run through in `seconds`.
AudioFrames steadyAudioFrames(double seconds, std::int32_t rate);

// One query of the device: its count and the steady clock read just before
// and just after it (audio frames since playback began). The clock bracket
// says when the count was true; a wide one (the thread was pre-empted
// between the reads) says nothing reliable.
struct DeviceReading {
    AudioFrames played = NoCount;   // frames the device has played; NoCount: not queried
    AudioFrames latency = 0;        // of those, still on their way to the listener
    AudioFrames clockBefore = 0;
    AudioFrames clockAfter = 0;
};

struct MusicClockLimits {
    AudioFrames startTimeout;    // how long the device may take to play its first frame
    AudioFrames stallTimeout;    // how long its count may stand still mid-song
    AudioFrames runawayLead;     // how far the count may gain on the steady clock
    int runawayReadings;         // readings in a row beyond it that make a runaway
    double leadDrift;            // how fast the count's lead on the clock may rise for good, per clock frame
    AudioFrames widestBracket;   // readings with a wider clock bracket are ignored
    AudioFrames resumeFrames;    // how far a stalled count must move on to count as playing again
};

// The limits the demo plays with, at `rate` sample frames per second.
MusicClockLimits musicClockLimits(std::int32_t rate);

enum class ClockSource : std::uint8_t {
    AwaitingDevice,   // nothing heard yet: the picture holds at the start
    Device,           // the device's count, less its latency
    SteadyClock,      // the count stalled: the steady clock, until the device plays again
    SteadyClockOnly,  // no device, or one that ran away: the steady clock to the end
};

struct MusicClock {
    ClockSource source = ClockSource::AwaitingDevice;
    AudioFrames heard = 0;               // the answer: never decreases
    AudioFrames deviceHeard = 0;         // the highest count heard that was believed; 0 before the first
    AudioFrames devicePlayed = 0;        // the device's count at that reading
    AudioFrames clockAtDeviceHeard = 0;  // the steady clock then: the stall watch counts from here
    AudioFrames referenceLead = 0;       // the believed count heard minus the steady clock, risen at most by the drift
    int runawayReadings = 0;             // readings in a row too far ahead of it
    // Where the answer runs on the steady clock from: the answer and the
    // clock at the last reading believed, or at the hand-over.
    AudioFrames fromHeard = 0;
    AudioFrames fromClock = 0;
};

// A clock for playback through a device, or, without one, on the steady
// clock from the start.
MusicClock startMusicClock(bool device);

// True while the device is worth querying: not once it has run away.
bool queriesDevice(const MusicClock& clock);

// True while the answer follows the device's count.
bool followsDevice(const MusicClock& clock);

// The frame heard now, given this query's reading. `songEnd` is the song's
// length in audio frames once it has all been rendered (NoSongEnd before): a
// count that stops there has played everything and has not stalled.
//
// The device's count is believed while it moves with the steady clock. It is
// watched for a stall only once it has played its first frame; before that
// it gets the longer start timeout. A stall or a failed start hands over to
// the steady clock, which carries on from the frame last heard, without a
// jump; once the count moves on again it takes over again, the answer
// holding (never going back) until the sound has caught up. A count that
// gains on the steady clock by more than the runaway lead, for several
// readings in a row, has run away (a device that lost its server and counts
// its buffers as played as fast as they come): the steady clock leads to the
// end. What it gains on is its own lead on the clock as believed so far,
// which follows it down at once (an underrun, a stall) but up only by the
// drift (a latency that settles), so that no runaway drags it along.
// Meanwhile, for a count that steps back (a device's counter is seen to do
// that by a buffer) and for readings whose bracket is too wide to tell when
// they were true, the answer runs on the steady clock from the last count
// believed.
AudioFrames advanceMusicClock(MusicClock& clock, const DeviceReading& reading, const MusicClockLimits& limits,
                              AudioFrames songEnd);
