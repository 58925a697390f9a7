/*
 * Reports the capture's progress on stderr in one of two ways, chosen by Progress::terminal. On a
 * terminal a one-line bar is redrawn at most four times a second. Otherwise a line is printed
 * whenever another tenth is done. Both take their rate from recentRate, which keeps (time, done)
 * samples in the Progress's deque. endProgress closes the bar, and reportTotal prints the run's
 * time once the encoder is done.
 */
#include "capture/Progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr double ProgressSecondsApart = 0.25;   // terminal bar refresh
constexpr int ProgressBarWidth = 30;            // characters
constexpr double RateWindowSeconds = 10.0;      // the frame rate shown is that of the last this many seconds

double secondsBetween(ProgressClock::time_point from, ProgressClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Pictures a second over the last RateWindowSeconds: the rate changes along
// the demo and, at first, while ffmpeg fills its buffers.
double recentRate(Progress& progress, ProgressClock::time_point now)
{
    // Seeded with (start, 0) on first use, so the first rate is measured from the start of the
    // run.
    if (progress.recent.empty()) {
        progress.recent.emplace_back(progress.start, 0);
    }
    progress.recent.emplace_back(now, progress.done);
    // At least two samples are kept. The oldest is dropped while the second oldest is already ten
    // seconds old, so the window spans just over ten seconds: with samples at 0, 4, 8 and 12 s, at
    // 15 s the 0 is dropped and the rate is taken over 11 s.
    while (progress.recent.size() > 2 && secondsBetween(progress.recent[1].first, now) >= RateWindowSeconds) {
        progress.recent.pop_front();
    }
    const double seconds = secondsBetween(progress.recent.front().first, now);
    // No time elapsed gives a rate of 0, not a division by zero.
    return seconds > 0 ? static_cast<double>(progress.done - progress.recent.front().second) / seconds : 0.0;
}

}

bool stderrIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

void showProgress(Progress& progress)
{
    const ProgressClock::time_point now = ProgressClock::now();
    if (progress.terminal) {
        // The last picture is always drawn, so the bar ends full even within a quarter second of
        // the previous redraw.
        if (secondsBetween(progress.lastDrawn, now) < ProgressSecondsApart && progress.done != progress.total) {
            return;
        }
        progress.lastDrawn = now;
        const double fps = recentRate(progress, now);
        const double left = fps > 0 ? static_cast<double>(progress.total - progress.done) / fps : 0.0;
        // A total of 0 counts as 1 here. For example, 50 of 200 frames fills 30 * 50 / 200 = 7
        // characters.
        const int filled =
            static_cast<int>(ProgressBarWidth * progress.done / std::max<std::uint64_t>(progress.total, 1));
        // The carriage return redraws over the previous bar. The trailing space covers what
        // remains of a longer earlier line.
        std::fprintf(stderr, "\r[%s%s] %llu/%llu frames  %.1f fps  %.0f s left ", std::string(filled, '#').c_str(),
                     std::string(ProgressBarWidth - filled, '.').c_str(), static_cast<unsigned long long>(progress.done),
                     static_cast<unsigned long long>(progress.total), fps, left);
        return;
    }
    // lastTenth starts at 0, so 0% is never printed. A jump across several tenths prints a single
    // line.
    const int tenth = static_cast<int>(10 * progress.done / std::max<std::uint64_t>(progress.total, 1));
    if (tenth > progress.lastTenth) {
        progress.lastTenth = tenth;
        const double fps = recentRate(progress, now);
        std::fprintf(stderr, "demo-capture: %d%% (%llu of %llu frames, %.1f fps)\n", tenth * 10,
                     static_cast<unsigned long long>(progress.done), static_cast<unsigned long long>(progress.total), fps);
    }
}

void endProgress(const Progress& progress, bool encoding)
{
    if (progress.terminal) {
        // The newline keeps the bar's last state on screen.
        std::fputs(encoding ? "\nffmpeg is finishing the video... " : "\n", stderr);
    }
}

void reportTotal(const Progress& progress, bool encoding)
{
    if (progress.terminal && encoding) {
        // This completes the "finishing" line left open by endProgress.
        std::fprintf(stderr, "done, %.0f s in all\n", secondsBetween(progress.start, ProgressClock::now()));
    }
}
