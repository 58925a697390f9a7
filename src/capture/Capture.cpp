#include "capture/Capture.h"

#include "Assets.h"
#include "app/Startup.h"
#include "capture/Bench.h"
#include "capture/ContactSheet.h"
#include "capture/FrameFiles.h"
#include "capture/OfflineDemo.h"
#include "capture/VideoPipe.h"
#include "capture/VideoStream.h"
#include "music/OfflineClock.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr double ProgressSecondsApart = 0.25;   // terminal bar refresh
constexpr int ProgressBarWidth = 30;            // characters

bool stderrIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

void reportError(const std::string& message)
{
    std::fprintf(stderr, "demo-capture: %s\n", message.c_str());
}

constexpr double RateWindowSeconds = 10.0;     // the frame rate shown is that of the last this many seconds

// Counts every simulated picture, written or not: those set the pace. With
// --video a picture counts once ffmpeg has taken it, so that the rate is the
// encoder's where the encoder is the slower, as at 3840 x 2160.
struct Progress {
    bool terminal = false;
    std::uint64_t total = 0;
    std::uint64_t done = 0;
    int lastTenth = 0;
    Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn;
    std::deque<std::pair<Clock::time_point, std::uint64_t>> recent;   // (when, done), over the rate's window
};

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Pictures a second over the last RateWindowSeconds: the rate changes along
// the demo and, at first, while ffmpeg fills its buffers.
double recentRate(Progress& progress, Clock::time_point now)
{
    if (progress.recent.empty()) {
        progress.recent.emplace_back(progress.start, 0);
    }
    progress.recent.emplace_back(now, progress.done);
    while (progress.recent.size() > 2 && secondsBetween(progress.recent[1].first, now) >= RateWindowSeconds) {
        progress.recent.pop_front();
    }
    const double seconds = secondsBetween(progress.recent.front().first, now);
    return seconds > 0 ? static_cast<double>(progress.done - progress.recent.front().second) / seconds : 0.0;
}

void showProgress(Progress& progress)
{
    const Clock::time_point now = Clock::now();
    if (progress.terminal) {
        if (secondsBetween(progress.lastDrawn, now) < ProgressSecondsApart && progress.done != progress.total) {
            return;
        }
        progress.lastDrawn = now;
        const double fps = recentRate(progress, now);
        const double left = fps > 0 ? static_cast<double>(progress.total - progress.done) / fps : 0.0;
        const int filled =
            static_cast<int>(ProgressBarWidth * progress.done / std::max<std::uint64_t>(progress.total, 1));
        std::fprintf(stderr, "\r[%s%s] %llu/%llu frames  %.1f fps  %.0f s left ", std::string(filled, '#').c_str(),
                     std::string(ProgressBarWidth - filled, '.').c_str(), static_cast<unsigned long long>(progress.done),
                     static_cast<unsigned long long>(progress.total), fps, left);
        return;
    }
    const int tenth = static_cast<int>(10 * progress.done / std::max<std::uint64_t>(progress.total, 1));
    if (tenth > progress.lastTenth) {
        progress.lastTenth = tenth;
        const double fps = recentRate(progress, now);
        std::fprintf(stderr, "demo-capture: %d%% (%llu of %llu frames, %.1f fps)\n", tenth * 10,
                     static_cast<unsigned long long>(progress.done), static_cast<unsigned long long>(progress.total), fps);
    }
}

// Ends the terminal's bar once every picture is out. The encoder may still be
// at work on its last pictures, and with `encoding` that wait is shown.
void endProgress(const Progress& progress, bool encoding)
{
    if (progress.terminal) {
        std::fputs(encoding ? "\nffmpeg is finishing the video... " : "\n", stderr);
    }
}

// The whole run's time, after the encoder's last word.
void reportTotal(const Progress& progress, bool encoding)
{
    if (progress.terminal && encoding) {
        std::fprintf(stderr, "done, %.0f s in all\n", secondsBetween(progress.start, Clock::now()));
    }
}

// Why the off-screen demo did not start, as one line for the user.
std::string startFailure(OfflineStart start)
{
    switch (start) {
    case OfflineStart::NoTexture: return "cannot create the render texture";
    case OfflineStart::FontFailed: return "the embedded font cannot be decoded";
    case OfflineStart::LogoFailed: return "the embedded logo cannot be decoded";
    case OfflineStart::Ready: break;
    }
    return "";
}

}

std::uint64_t findCloseFrame(OfflineClock& clock)
{
    const std::uint64_t frame = firstPictureWhere(clock, 1, isCloseCue);
    // A song that never closes the demo ends it at its own end.
    return frame != 0 ? frame : (songFrames(clock) + SamplesPerFrame - 1) / SamplesPerFrame;
}

int runCapture(const CaptureOptions& options)
{
    // --- What to render ----------------------------------------------------------
    DisplayHold display;
    if (!holdDisplay(display)) {
        reportError("no display could be opened (is DISPLAY set?)");
        return CaptureNoDisplay;
    }
    OfflineClock timeline;
    if (!openOfflineClock(timeline, ModuleData.data, ModuleData.size)) {
        reportError("warning: the embedded module cannot be decoded; the pictures follow the tune's fixed timing "
                    "and the sound is silence");
    }
    const std::uint64_t closeFrame = findCloseFrame(timeline);
    const std::uint64_t first = options.first;
    const std::uint64_t last = options.last == 0 ? closeFrame : std::min(options.last, closeFrame);
    if (first > last) {
        reportError("--first " + std::to_string(first) + " is after the demo's last frame, " +
                    std::to_string(closeFrame));
        return CaptureFailed;
    }
    if (options.bench) {
        return runBench(options, last);
    }
    if (!options.outDir.empty() && !makeOutputFolder(options.outDir)) {
        reportError("cannot write to folder '" + options.outDir + "'");
        return CaptureFailed;
    }
    if (!options.videoFile.empty() && !videoEncoderAvailable()) {
        reportError("ffmpeg was not found; it is needed for --video (on Debian, the package ffmpeg)");
        return CaptureFailed;
    }
    if (!options.outDir.empty() && !writeAudio(options.outDir + "/audio.wav", first, last)) {
        reportError("cannot write '" + options.outDir + "/audio.wav'");
        return CaptureFailed;
    }

    // --- Start-up, as the demo does it ------------------------------------------
    OfflineDemo demo;
    const OfflineStart start =
        startOfflineDemo(demo, options.logical, true, sf::Vector2u(options.width, options.height));
    if (start != OfflineStart::Ready) {
        reportError(startFailure(start));
        return CaptureFailed;
    }
    const sf::Vector2u size = demo.target.getSize();
    ContactSheet sheet;
    if (!options.sheetFile.empty() && !startContactSheet(sheet, size, first, last, options.every)) {
        reportError("cannot create the contact sheet");
        return CaptureFailed;
    }
    VideoPipe* video = nullptr;
    VideoStream stream;
    const std::string videoAudio = options.videoFile + ".audio.wav";
    if (!options.videoFile.empty()) {
        if (writeAudio(videoAudio, first, last)) {
            video = startVideo(options.videoFile, videoAudio, size.x, size.y);
        }
        if (video == nullptr) {
            std::remove(videoAudio.c_str());
            reportError("cannot start ffmpeg for '" + options.videoFile + "'");
            return CaptureFailed;
        }
        startVideoStream(stream, *video, size.x, size.y);
    }
    Progress progress;
    progress.terminal = stderrIsTerminal();
    progress.total = last;
    std::uint64_t lastWritten = 0;
    std::string failure;   // the first thing that went wrong, said once at the end

    // --- Picture loop ------------------------------------------------------------
    // With --video the picture is read back and handed to the stream's worker,
    // which converts and writes it while the next one is drawn.
    while (failure.empty() && demo.frame < last && !demo.state.closeCue) {
        drawNextPicture(demo);
        const std::uint64_t frame = demo.frame;
        const bool chosen = frame >= first && (frame - first) % options.every == 0;
        if (chosen && video != nullptr) {
            std::uint8_t* slot = freeVideoSlot(stream);
            if (slot == nullptr) {
                failure = "ffmpeg stopped taking frames";
            } else {
                readBackPicture(demo, slot);
                handOverPicture(stream);
            }
        }
        if (chosen && failure.empty() && !options.outDir.empty() &&
            !demo.target.getTexture().copyToImage().saveToFile(framePath(options.outDir, frame))) {
            failure = "cannot write " + framePath(options.outDir, frame);
        }
        if (!options.sheetFile.empty()) {
            addToContactSheet(sheet, demo.target.getTexture(), frame, demo.resources.font);
        }
        if (chosen && failure.empty()) {
            lastWritten = frame;
        }
        progress.done = video != nullptr && frame >= first ? std::min(frame, first - 1 + picturesWritten(stream)) : frame;
        showProgress(progress);
    }

    // --- Shutdown ----------------------------------------------------------------
    if (video != nullptr) {
        const bool streamed = finishVideoStream(stream);
        lastWritten = std::min(lastWritten, first - 1 + stream.written);
        progress.done = std::max(progress.done, lastWritten);
        showProgress(progress);
        endProgress(progress, failure.empty() && streamed);
        if (!streamed && failure.empty()) {
            failure = "ffmpeg stopped taking frames";
        }
    } else {
        endProgress(progress, false);
    }
    if (!finishVideo(video) && failure.empty()) {
        failure = "ffmpeg failed to write '" + options.videoFile + "'";
    }
    reportTotal(progress, video != nullptr && failure.empty());
    if (!options.videoFile.empty()) {
        std::remove(videoAudio.c_str());
    }
    if (!options.sheetFile.empty() && failure.empty() && !saveContactSheet(sheet, options.sheetFile)) {
        failure = "cannot write '" + options.sheetFile + "'";
    }
    if (!failure.empty()) {
        reportError(failure + "; partial capture: frames " + std::to_string(first) + " to " +
                    std::to_string(lastWritten) + " of " + std::to_string(first) + " to " + std::to_string(last) +
                    " were written");
        return CaptureFailed;
    }
    return CaptureOk;
}
