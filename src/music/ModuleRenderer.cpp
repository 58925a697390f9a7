#include "music/ModuleRenderer.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace {

// Rows are noted at this granularity: a row start is known to within 128
// sample frames (2.9 ms), far finer than a frame of video.
constexpr std::size_t PositionStepFrames = 128;
constexpr std::size_t DiscardChunkFrames = 2048;

MusicPosition currentPosition(const openmpt::module& module)
{
    return makeMusicPosition(static_cast<std::uint16_t>(module.get_current_order()),
                             static_cast<std::uint16_t>(module.get_current_row()));
}

}

bool openModule(ModuleRenderer& renderer, const void* data, std::size_t size, std::int32_t rate)
{
    try {
        // libopenmpt's warnings go to a throwaway stream: the demo prints nothing.
        std::ostringstream log;
        renderer.module = std::make_unique<openmpt::module>(data, size, log);
    } catch (const openmpt::exception&) {
        renderer.module.reset();
        return false;
    }
    renderer.module->set_repeat_count(0);
    // The default end behaviour appends a fade and restarts at the loop point.
    renderer.module->ctl_set_text("play.at_end", "stop");
    // Dither noise is random: without it the same module renders the same bytes.
    renderer.module->ctl_set_integer("dither", 0);
    renderer.rate = rate;
    renderer.renderedFrames = 0;
    renderer.ended = false;
    renderer.rowStarts.assign(1, RowStart{0, currentPosition(*renderer.module)});
    return true;
}

std::size_t renderFrames(ModuleRenderer& renderer, std::int16_t* out, std::size_t frames)
{
    std::size_t done = 0;
    while (done < frames && !renderer.ended) {
        const std::size_t step = std::min(PositionStepFrames, frames - done);
        const std::size_t got = renderer.module->read_interleaved_stereo(
            renderer.rate, step, out + done * OutputChannels);
        // A short read is the song's end; libopenmpt has then already moved
        // its position back to the start, which was never heard again.
        if (got == step) {
            const MusicPosition position = currentPosition(*renderer.module);
            if (position != renderer.rowStarts.back().position) {
                renderer.rowStarts.push_back(RowStart{renderer.renderedFrames, position});
            }
        } else {
            renderer.ended = true;
        }
        renderer.renderedFrames += got;
        done += got;
    }
    return done;
}

void renderUntil(ModuleRenderer& renderer, std::uint64_t frame)
{
    std::array<std::int16_t, DiscardChunkFrames * OutputChannels> scratch;
    while (renderer.renderedFrames < frame && !renderer.ended) {
        const std::uint64_t wanted = std::min<std::uint64_t>(DiscardChunkFrames, frame - renderer.renderedFrames);
        renderFrames(renderer, scratch.data(), static_cast<std::size_t>(wanted));
    }
}

MusicPosition positionAtFrame(const ModuleRenderer& renderer, std::uint64_t frame)
{
    const auto after = std::upper_bound(renderer.rowStarts.begin(), renderer.rowStarts.end(), frame,
                                        [](std::uint64_t f, const RowStart& start) { return f < start.frame; });
    return after == renderer.rowStarts.begin() ? renderer.rowStarts.front().position : std::prev(after)->position;
}
