/*
 * Gives each captured picture the same music position on every run: a picture renders the module
 * on to its own end and looks up the frame heard at its start, or takes the tune's fixed timing
 * when the module did not decode. firstPictureWhere tests pictures one after another through
 * pictureMusicPosition, which needs them in rising order.
 */
#include "music/OfflineClock.h"

#include "music/MusicClock.h"
#include "music/PlaybackPosition.h"

bool openOfflineClock(OfflineClock& clock, const void* data, std::size_t size)
{
    clock.decoded = openModule(clock.music, data, size, static_cast<std::int32_t>(OutputRate));
    return clock.decoded;
}

MusicPosition pictureMusicPosition(OfflineClock& clock, std::uint64_t frame)
{
    const auto heard = static_cast<std::uint64_t>(capturedAudioFrame(frame));
    if (!clock.decoded) {
        return nominalPosition(heard, OutputRate);
    }
    // Picture 2 renders the module to frame 1470 and reads the position at frame 735, where that
    // picture starts.
    renderUntil(clock.music, frame * SamplesPerFrame);
    return positionAtFrame(clock.music, heard);
}

std::uint64_t firstPictureWhere(OfflineClock& clock, std::uint64_t from, bool (*holds)(MusicPosition))
{
    for (std::uint64_t frame = from;; ++frame) {
        if (holds(pictureMusicPosition(clock, frame))) {
            return frame;
        }
        // From a picture that starts after the song's end on, nothing changes.
        const bool ended = !clock.decoded || clock.music.ended;
        if (ended && static_cast<std::uint64_t>(capturedAudioFrame(frame)) >= songFrames(clock)) {
            return 0;
        }
    }
}

std::uint64_t songFrames(const OfflineClock& clock)
{
    return clock.decoded ? clock.music.renderedFrames : nominalSongFrames(OutputRate);
}
