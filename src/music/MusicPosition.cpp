#include "music/MusicPosition.h"

#include "app/DemoState.h"

MusicPosition makeMusicPosition(std::uint16_t order, std::uint16_t row)
{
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

void updateCues(DemoState& state, MusicPosition position)
{
    state.musicPosition = position;
    if (musicOrder(position) == MainSceneOrder) {
        state.mainSceneStarted = true;
    } else if (musicOrder(position) == ScrollerOrder) {
        state.scrollerStarted = true;
    }
}
