/*
 * Times the drawing of the off-screen demo's pictures and prints the figures for each of four
 * stretches of the demo, chosen by its cue flags, plus a line for the whole run. timePictures runs
 * one complete off-screen demo from picture 1 to `last`. It renders the music before each picture
 * and brackets each timed picture with glFinish, so only that picture's drawing is measured.
 * runBench makes one batched run and, with --reference, a second run that draws the cloud dot by
 * dot, then compares their medians.
 */
#include "capture/Bench.h"

#include "capture/OfflineDemo.h"

#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The stretches in index order; stretchOf returns these indices and StretchNames labels them.
constexpr std::size_t Stretches = 4;
const char* const StretchNames[Stretches] = {"opening", "main scene before scroller", "scroller", "finale"};

// The times of one run; `started` stays false when the off-screen demo could not start, and every
// vector is then empty.
struct BenchTimes {
    std::array<std::vector<double>, Stretches> stretches;   // ms per picture in each part
    // Every timed picture of every stretch, for the overall figures.
    std::vector<double> all;
    bool started = false;
};

// Nearest rank, rounded: index = fraction * (n - 1) + 0.5, truncated. With 20 values and 0.95 that
// is 18.55, so index 18, the 19th smallest. The vector is taken by value, so sorting leaves the
// caller's order alone. The empty check also keeps size() - 1 from wrapping.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// The finale is tested first because the main-scene and scroller flags stay raised once set. A
// scroller flag without the main-scene flag falls to stretch 0.
std::size_t stretchOf(const DemoState& state)
{
    std::size_t stretch = 0;
    if (state.finaleRunning) {
        stretch = 3;
    } else if (state.mainSceneStarted && state.scrollerStarted) {
        stretch = 2;
    } else if (state.mainSceneStarted) {
        stretch = 1;
    }
    return stretch;
}

// Each call starts its own demo, so both runs draw the same pictures from the same start.
BenchTimes timePictures(const CaptureOptions& options, std::uint64_t last, bool batched)
{
    BenchTimes times;
    OfflineDemo demo;
    if (startOfflineDemo(demo, options.logical, batched, sf::Vector2u(options.width, options.height)) !=
        OfflineStart::Ready) {
        return times;
    }
    times.started = true;
    // Stops at `last` or at the close cue's picture, whichever comes first.
    while (demo.frame < last && !demo.state.closeCue) {
        // The music is rendered before the clock starts: only drawing is timed.
        renderUntil(demo.clock.music, (demo.frame + 1) * SamplesPerFrame);
        // The number of the picture about to be drawn; demo.frame counts the pictures already
        // drawn. With --first 10 and --every 3, pictures 10, 13, 16 and so on are timed; every is
        // at least 1, so the modulo is defined.
        const std::uint64_t frame = demo.frame + 1;
        const bool timed = frame >= options.first && (frame - options.first) % options.every == 0;
        if (timed) {
            // The driver may still be drawing the frames before, untimed.
            glFinish();
        }
        // Read for every picture but used only for the timed ones.
        const Clock::time_point started = Clock::now();
        drawNextPicture(demo);
        if (timed) {
            // Waits until the GPU has finished this picture, so the time covers the drawing itself
            // and not just handing the commands over.
            glFinish();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            // The stretch comes from the state after drawing, that is, from this picture's cues.
            times.stretches[stretchOf(demo.state)].push_back(ms);
            times.all.push_back(ms);
        }
    }
    return times;
}

// An empty stretch is printed as such; max_element would otherwise have no element to return.
void printTimes(const char* label, const std::vector<double>& ms)
{
    if (ms.empty()) {
        std::printf("  %-12s no frames\n", label);
        return;
    }
    std::printf("  %-12s %5zu frames  median %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", label, ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
}

// Pictures per second if they were drawn back to back: 3 pictures taking 50 ms in all give 1000 *
// 3 / 50 = 60. A total of zero gives 0.
double framesPerSecond(const std::vector<double>& ms)
{
    double total = 0.0;
    for (const double m : ms) {
        total += m;
    }
    return total > 0.0 ? 1000.0 * static_cast<double>(ms.size()) / total : 0.0;
}

}

// The fast run goes first. If either run fails to start, only the error is printed and none of the
// figures.
int runBench(const CaptureOptions& options, std::uint64_t last)
{
    std::fprintf(stderr, "demo-capture: timing frames %llu to %llu%s\n", static_cast<unsigned long long>(options.first),
                 static_cast<unsigned long long>(last), options.reference ? ", fast and one shape at a time" : "");
    const BenchTimes fast = timePictures(options, last, true);
    BenchTimes reference;
    if (options.reference) {
        reference = timePictures(options, last, false);
    }
    if (!fast.started || (options.reference && !reference.started)) {
        std::fprintf(stderr, "demo-capture: the demo could not be started off-screen\n");
        return CaptureFailed;
    }
    for (std::size_t s = 0; s < Stretches; ++s) {
        std::printf("%s\n", StretchNames[s]);
        printTimes("fast", fast.stretches[s]);
        if (options.reference) {
            printTimes("one by one", reference.stretches[s]);
            // The gain divides the reference median by the fast one: 12 ms against 3 ms prints
            // 4.0.
            if (!fast.stretches[s].empty()) {
                std::printf("  %-12s %.1f times faster (medians)\n", "gain",
                            percentile(reference.stretches[s], 0.5) / percentile(fast.stretches[s], 0.5));
            }
        }
    }
    // The overall figures for the reference run, and their gain, come before the fast run's
    // overall line.
    if (options.reference) {
        std::printf("one by one: median %.2f ms, p95 %.2f ms, frames per second %.1f\n",
                    percentile(reference.all, 0.5), percentile(reference.all, 0.95), framesPerSecond(reference.all));
        std::printf("gain: %.1f times faster (medians)\n", percentile(reference.all, 0.5) / percentile(fast.all, 0.5));
    }
    std::printf("overall: median %.2f ms, p95 %.2f ms, frames per second %.1f\n", percentile(fast.all, 0.5),
                percentile(fast.all, 0.95), framesPerSecond(fast.all));
    return CaptureOk;
}
