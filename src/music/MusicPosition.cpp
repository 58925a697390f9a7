/*
 * Packs an order and a row into one 32-bit position and reads them back; each cue test unpacks the
 * order, and the close cue the row as well, and holds from its cue onwards rather than on a single
 * position.
 */
#include "music/MusicPosition.h"

MusicPosition makeMusicPosition(std::uint16_t order, std::uint16_t row)
{
    // Order 3, row 10 packs as 3 | 10 << 16, which is 0x000A0003.
    return static_cast<MusicPosition>(order) | (static_cast<MusicPosition>(row) << 16);
}

std::uint16_t musicOrder(MusicPosition position)
{
    return static_cast<std::uint16_t>(position & 0xFFFFu);
}

std::uint16_t musicRow(MusicPosition position)
{
    return static_cast<std::uint16_t>(position >> 16);
}

bool isMainSceneCue(MusicPosition position)
{
    return musicOrder(position) >= MainSceneOrder;
}

bool isScrollerCue(MusicPosition position)
{
    return musicOrder(position) >= ScrollerOrder;
}

bool isBeatRow(MusicPosition position)
{
    return musicRow(position) % BeatRowSpacing == 0;
}

bool isFinaleOrder(MusicPosition position)
{
    return musicOrder(position) > LastQuietOrder;
}

bool isCloseCue(MusicPosition position)
{
    const std::uint16_t order = musicOrder(position);
    return order > CloseOrder || (order == CloseOrder && musicRow(position) >= CloseRow);
}
