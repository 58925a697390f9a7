#include "music/FrameAim.h"

#include "music/Timing.h"

#include <algorithm>

namespace {

// Longer than any frame a machine still draws at a useful rate (four times
// the slowest path measured on two loaded cores); a longer one is a machine
// in trouble, not a path to aim by.
constexpr double LongestLeadSeconds = 0.25;

}

FrameAimLimits frameAimLimits(std::int32_t rate)
{
    return FrameAimLimits{rate / static_cast<AudioFrames>(FramesPerSecond), steadyAudioFrames(LongestLeadSeconds, rate)};
}

void learnFramePath(FrameAim& aim, AudioFrames readAt, AudioFrames shownAt, const FrameAimLimits& limits)
{
    const AudioFrames frameReadAt = aim.lastReadAt;
    const AudioFrames frameShownAt = aim.lastShownAt;
    aim.lastReadAt = readAt;
    aim.lastShownAt = shownAt;
    if (frameShownAt == NotShown) {
        return;
    }
    const AudioFrames middleOnScreen = frameShownAt + (shownAt - frameShownAt) / 2;
    aim.paths[aim.next] = std::max<AudioFrames>(middleOnScreen - frameReadAt, 0);
    aim.next = (aim.next + 1) % FrameAimHistory;
    aim.remembered = std::min(aim.remembered + 1, FrameAimHistory);

    std::array<AudioFrames, FrameAimHistory> sorted = aim.paths;
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(aim.remembered));
    const AudioFrames median = sorted[aim.remembered / 2];
    const AudioFrames shortest = sorted[0];
    aim.lead = std::min({median, shortest + limits.oneFrame, limits.longestLead});
}

AudioFrames aimAtSeen(FrameAim& aim, AudioFrames heard)
{
    aim.aimed = std::max(aim.aimed, heard + aim.lead);
    return aim.aimed;
}
