/*
 * Pulls the next rendered samples for the output's thread, under the feed's lock.
 */
#include "music/ModuleFeed.h"

std::size_t feedAudio(ModuleFeed& feed, std::int16_t* out, std::size_t frames)
{
    // The main thread reads rows and renderedFrames under this same lock while this renders.
    std::lock_guard<std::mutex> guard(feed.lock);
    return renderFrames(feed.renderer, out, frames);
}
