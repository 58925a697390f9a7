#include "music/PlaybackPosition.h"

#include <algorithm>

MusicPosition heardPosition(HeardClock& clock, const ModuleRenderer& renderer, std::uint64_t playedFrames)
{
    clock.heardFrame = std::max(clock.heardFrame, playedFrames);
    return positionAtFrame(renderer, clock.heardFrame);
}

std::uint64_t watchOutput(OutputWatch& watch, std::uint64_t played, std::uint64_t clock, std::uint64_t stallFrames,
                          std::uint64_t aheadFrames, bool songHeard)
{
    if (!watch.onClock) {
        // Sound is played no faster than time passes: a count may fall behind
        // the clock (underruns) but never win back more than its jitter.
        const std::int64_t lead = static_cast<std::int64_t>(played) - static_cast<std::int64_t>(clock);
        const std::uint64_t sinceAdvance = clock - watch.clockAtAdvance;
        watch.leastLead = std::min(watch.leastLead, lead);
        if (lead > watch.leastLead + static_cast<std::int64_t>(aheadFrames)) {
            watch.onClock = true;
        } else if (played > watch.played) {
            watch.played = played;
            watch.clockAtAdvance = clock;
        } else if (!songHeard && sinceAdvance > stallFrames) {
            watch.onClock = true;
        }
    }
    return watch.onClock ? watch.played + (clock - watch.clockAtAdvance) : watch.played;
}

MusicPosition nominalPosition(std::uint64_t frame, std::uint32_t rate)
{
    constexpr std::uint64_t LastRow = std::uint64_t{SongOrders} * RowsPerOrder - 1;
    const std::uint64_t row =
        std::min(LastRow, frame * RowSecondsDenominator / (RowSecondsNumerator * std::uint64_t{rate}));
    return makeMusicPosition(static_cast<std::uint16_t>(row / RowsPerOrder),
                             static_cast<std::uint16_t>(row % RowsPerOrder));
}

std::uint64_t nominalSongFrames(std::uint32_t rate)
{
    constexpr std::uint64_t SongRows = std::uint64_t{SongOrders} * RowsPerOrder;
    return SongRows * RowSecondsNumerator * rate / RowSecondsDenominator;
}

std::int64_t followCounter(WrappingCounter& counter, std::uint32_t raw)
{
    counter.value += static_cast<std::int32_t>(raw - counter.lastRaw);
    counter.lastRaw = raw;
    return counter.value;
}
