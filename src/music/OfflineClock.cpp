#include "music/OfflineClock.h"

bool openOfflineClock(OfflineClock& clock, const void* data, std::size_t size)
{
    return openModule(clock.music, data, size, static_cast<std::int32_t>(OutputRate));
}

MusicPosition pictureMusicPosition(OfflineClock& clock, std::uint64_t frame)
{
    renderUntil(clock.music, frame * SamplesPerFrame);
    return positionAtFrame(clock.music, (frame - 1) * SamplesPerFrame);
}

std::uint64_t firstPictureWhere(OfflineClock& clock, std::uint64_t from, bool (*holds)(MusicPosition))
{
    for (std::uint64_t frame = from;; ++frame) {
        if (holds(pictureMusicPosition(clock, frame))) {
            return frame;
        }
        // From a picture that starts after the song's end on, nothing changes.
        if (clock.music.ended && (frame - 1) * SamplesPerFrame >= clock.music.renderedFrames) {
            return 0;
        }
    }
}
