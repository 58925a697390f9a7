#include "music/MusicClock.h"

#include <algorithm>

namespace {

// The demo's limits, in seconds.
// Bluetooth and HDMI sinks take a second or more to wake; four seconds leaves
// room for the slow ones before the demo stops waiting for its sound.
constexpr double StartTimeoutSeconds = 4.0;
// Longer than a busy machine's underruns.
constexpr double StallTimeoutSeconds = 1.0;
// A count less its latency moves with the clock within a millisecond on
// OpenAL Soft over PulseAudio; a lost server's count gains whole seconds
// within a few readings.
constexpr double RunawayLeadSeconds = 0.25;
constexpr int RunawayReadings = 5;
// A latency that settles moves the count's lead by tens of milliseconds over
// seconds; a lost server's count gains ten times as fast as the clock or more.
constexpr double LeadDrift = 0.1;
// Querying a device takes microseconds: a wider bracket means the thread was
// pre-empted, and the count's moment is unknown.
constexpr double WidestBracketSeconds = 0.005;
// A stopped device's count still creeps on by its latency; more than this is
// playing again.
constexpr double ResumeSeconds = 0.1;

// Hands over without a jump: from where the answer stands now, run on from
// the last count believed if there was one.
void runOnSteadyClock(MusicClock& clock, ClockSource source, AudioFrames now)
{
    if (clock.source != ClockSource::AwaitingDevice) {
        clock.heard = std::max(clock.heard, clock.fromHeard + (now - clock.fromClock));
    }
    clock.source = source;
    clock.fromHeard = clock.heard;
    clock.fromClock = now;
}

// Weighs a reading whose bracket is narrow enough; true when it is believed.
bool believeReading(MusicClock& clock, const DeviceReading& reading, const MusicClockLimits& limits, AudioFrames now)
{
    const AudioFrames heard = reading.played - reading.latency;
    const AudioFrames lead = heard - (reading.clockBefore + reading.clockAfter) / 2;
    const bool started = clock.deviceHeard > 0;
    if (heard <= clock.deviceHeard) {
        // A count that stands still, or steps back, runs away from nothing;
        // one that steps back tells nothing of when it stood where it does.
        clock.runawayReadings = 0;
        return heard == clock.deviceHeard;
    }
    if (started && lead > clock.referenceLead + limits.runawayLead) {
        clock.runawayReadings += 1;
        if (clock.runawayReadings >= limits.runawayReadings) {
            runOnSteadyClock(clock, ClockSource::SteadyClockOnly, now);
        }
        return false;
    }
    clock.runawayReadings = 0;
    // A stopped device's last steps (its latency running out) are no sign
    // that it plays again.
    if (clock.source == ClockSource::SteadyClock && heard < clock.deviceHeard + limits.resumeFrames) {
        return true;
    }
    if (!started || lead < clock.referenceLead) {
        clock.referenceLead = lead;
    } else {
        const auto drift = static_cast<AudioFrames>(limits.leadDrift * static_cast<double>(now - clock.clockAtDeviceHeard));
        clock.referenceLead = std::min(lead, clock.referenceLead + drift);
    }
    clock.deviceHeard = heard;
    clock.devicePlayed = reading.played;
    clock.clockAtDeviceHeard = now;
    clock.source = ClockSource::Device;
    return true;
}

}

AudioFrames capturedAudioFrame(VideoFrame picture)
{
    return static_cast<AudioFrames>((picture - 1) * SamplesPerFrame);
}

AudioFrames steadyAudioFrames(double seconds, std::int32_t rate)
{
    return static_cast<AudioFrames>(seconds * rate);
}

MusicClockLimits musicClockLimits(std::int32_t rate)
{
    const auto frames = [rate](double seconds) { return steadyAudioFrames(seconds, rate); };
    return MusicClockLimits{frames(StartTimeoutSeconds), frames(StallTimeoutSeconds), frames(RunawayLeadSeconds),
                            RunawayReadings, LeadDrift, frames(WidestBracketSeconds), frames(ResumeSeconds)};
}

MusicClock startMusicClock(bool device)
{
    MusicClock clock;
    clock.source = device ? ClockSource::AwaitingDevice : ClockSource::SteadyClockOnly;
    return clock;
}

bool queriesDevice(const MusicClock& clock)
{
    return clock.source != ClockSource::SteadyClockOnly;
}

bool followsDevice(const MusicClock& clock)
{
    return clock.source == ClockSource::Device;
}

AudioFrames advanceMusicClock(MusicClock& clock, const DeviceReading& reading, const MusicClockLimits& limits,
                              AudioFrames songEnd)
{
    const AudioFrames now = reading.clockAfter;
    const bool usable = queriesDevice(clock) && reading.played != NoCount &&
                        reading.clockAfter - reading.clockBefore <= limits.widestBracket;
    const bool believed = usable && believeReading(clock, reading, limits, now);
    if (clock.source == ClockSource::Device && believed) {
        clock.heard = std::max(clock.heard, clock.deviceHeard);
        clock.fromHeard = clock.heard;
        clock.fromClock = now;
    }

    const bool songPlayed = songEnd != NoSongEnd && clock.devicePlayed + static_cast<AudioFrames>(SamplesPerFrame) >= songEnd;
    if (clock.source == ClockSource::AwaitingDevice && now > limits.startTimeout) {
        runOnSteadyClock(clock, ClockSource::SteadyClock, now);
    } else if (clock.source == ClockSource::Device && !songPlayed &&
               now - clock.clockAtDeviceHeard > limits.stallTimeout) {
        runOnSteadyClock(clock, ClockSource::SteadyClock, now);
    }

    if (clock.source != ClockSource::AwaitingDevice) {
        clock.heard = std::max(clock.heard, clock.fromHeard + (now - clock.fromClock));
    }
    return clock.heard;
}
