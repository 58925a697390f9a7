#include "music/PlaybackPosition.h"

#include <algorithm>

MusicPosition heardPosition(HeardClock& clock, const ModuleRenderer& renderer, std::uint64_t playedFrames)
{
    clock.heardFrame = std::max(clock.heardFrame, playedFrames);
    return positionAtFrame(renderer, clock.heardFrame);
}

std::uint64_t watchOutput(OutputWatch& watch, std::uint64_t played, std::uint64_t clock, std::uint64_t stallFrames,
                          bool songHeard)
{
    if (!watch.onClock) {
        if (played > watch.played) {
            watch.played = played;
            watch.clockAtAdvance = clock;
        } else if (!songHeard && clock > watch.clockAtAdvance + stallFrames) {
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
