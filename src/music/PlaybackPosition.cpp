#include "music/PlaybackPosition.h"

#include <algorithm>

namespace {

constexpr std::uint64_t LastRow = std::uint64_t{SongOrders} * RowsPerOrder - 1;

// The position of a row counted from the song's start, past the end the last.
MusicPosition positionOfRow(std::uint64_t row)
{
    row = std::min(row, LastRow);
    return makeMusicPosition(static_cast<std::uint16_t>(row / RowsPerOrder),
                             static_cast<std::uint16_t>(row % RowsPerOrder));
}

// The row a position of the tune is, counted from the song's start.
std::uint64_t rowOf(MusicPosition position)
{
    return std::uint64_t{musicOrder(position)} * RowsPerOrder + musicRow(position);
}

// Orders then rows, as any module plays them: the larger comes later.
std::uint32_t playOrder(MusicPosition position)
{
    return std::uint32_t{musicOrder(position)} << 16 | musicRow(position);
}

// Whole rows the tune's fixed timing fits into `frames` sample frames.
std::uint64_t rowsIn(std::uint64_t frames, std::uint64_t rate)
{
    return frames * RowSecondsDenominator / (RowSecondsNumerator * rate);
}

}

MusicPosition heardPosition(HeardClock& clock, const ModuleRenderer& renderer, std::uint64_t playedFrames)
{
    clock.heardFrame = std::max(clock.heardFrame, playedFrames);
    MusicPosition position = positionAtFrame(renderer, clock.heardFrame);
    if (!renderer.ended && clock.heardFrame >= renderer.renderedFrames) {
        const RowStart& last = renderer.rowStarts.back();
        const auto rate = static_cast<std::uint64_t>(renderer.rate);
        position = positionOfRow(rowOf(last.position) + rowsIn(clock.heardFrame - last.frame, rate));
    }
    if (playOrder(position) > playOrder(clock.furthest)) {
        clock.furthest = position;
    }
    return clock.furthest;
}

MusicPosition nominalPosition(std::uint64_t frame, std::uint32_t rate)
{
    return positionOfRow(rowsIn(frame, rate));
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
