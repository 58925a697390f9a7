#include "music/PlaybackPosition.h"

#include <algorithm>

MusicPosition heardPosition(HeardClock& clock, const ModuleRenderer& renderer, std::uint64_t playedFrames)
{
    clock.heardFrame = std::max(clock.heardFrame, playedFrames);
    return positionAtFrame(renderer, clock.heardFrame);
}
