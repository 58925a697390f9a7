#include "capture/Capture.h"

#include "Assets.h"
#include "app/Startup.h"
#include "capture/Bench.h"
#include "capture/ContactSheet.h"
#include "capture/FrameFiles.h"
#include "capture/OfflineDemo.h"
#include "capture/VideoPipe.h"
#include "music/OfflineClock.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// Counts every simulated picture, written or not: those set the pace.
struct Progress {
    bool terminal = false;
    std::uint64_t total = 0;
    std::uint64_t done = 0;
    int lastTenth = 0;
    Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn;
};

void showProgress(Progress& progress)
{
    const double elapsed = std::chrono::duration<double>(Clock::now() - progress.start).count();
    const double fps = elapsed > 0 ? static_cast<double>(progress.done) / elapsed : 0.0;
    const double left = fps > 0 ? static_cast<double>(progress.total - progress.done) / fps : 0.0;
    if (progress.terminal) {
        if (std::chrono::duration<double>(Clock::now() - progress.lastDrawn).count() < ProgressSecondsApart &&
            progress.done != progress.total) {
            return;
        }
        progress.lastDrawn = Clock::now();
        const int filled =
            static_cast<int>(ProgressBarWidth * progress.done / std::max<std::uint64_t>(progress.total, 1));
        std::fprintf(stderr, "\r[%s%s] %llu/%llu frames  %.1f fps  %.0f s left ", std::string(filled, '#').c_str(),
                     std::string(ProgressBarWidth - filled, '.').c_str(), static_cast<unsigned long long>(progress.done),
                     static_cast<unsigned long long>(progress.total), fps, left);
        if (progress.done == progress.total) {
            std::fputc('\n', stderr);
        }
        return;
    }
    const int tenth = static_cast<int>(10 * progress.done / std::max<std::uint64_t>(progress.total, 1));
    if (tenth > progress.lastTenth) {
        progress.lastTenth = tenth;
        std::fprintf(stderr, "demo-capture: %d%% (%llu of %llu frames, %.1f fps)\n", tenth * 10,
                     static_cast<unsigned long long>(progress.done), static_cast<unsigned long long>(progress.total), fps);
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
    if (!displayAvailable()) {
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
    const OfflineStart start = startOfflineDemo(demo, options.logical, true);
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
    }
    Progress progress;
    progress.terminal = stderrIsTerminal();
    progress.total = last;
    std::uint64_t lastWritten = 0;
    bool failed = false;

    // --- Picture loop ------------------------------------------------------------
    while (!failed && demo.frame < last && !demo.state.closeCue) {
        drawNextPicture(demo);
        const std::uint64_t frame = demo.frame;
        const bool chosen = frame >= first && (frame - first) % options.every == 0;
        if (chosen && (!options.outDir.empty() || video != nullptr)) {
            const sf::Image image = demo.target.getTexture().copyToImage();
            if (!options.outDir.empty() && !image.saveToFile(framePath(options.outDir, frame))) {
                reportError("cannot write " + framePath(options.outDir, frame));
                failed = true;
            }
            if (video != nullptr && !writeVideoFrame(*video, image.getPixelsPtr(), std::size_t(size.x) * size.y * 4)) {
                reportError("ffmpeg stopped taking frames");
                failed = true;
            }
        }
        if (!options.sheetFile.empty()) {
            addToContactSheet(sheet, demo.target.getTexture(), frame, demo.resources.font);
        }
        if (chosen && !failed) {
            lastWritten = frame;
        }
        progress.done = frame;
        showProgress(progress);
    }

    // --- Shutdown ----------------------------------------------------------------
    if (!finishVideo(video)) {
        reportError("ffmpeg failed to write '" + options.videoFile + "'");
        failed = true;
    }
    if (!options.videoFile.empty()) {
        std::remove(videoAudio.c_str());
    }
    if (!options.sheetFile.empty() && !failed && !saveContactSheet(sheet, options.sheetFile)) {
        reportError("cannot write '" + options.sheetFile + "'");
        failed = true;
    }
    if (failed) {
        reportError("partial capture: frames " + std::to_string(first) + " to " + std::to_string(lastWritten) +
                    " of " + std::to_string(first) + " to " + std::to_string(last) + " were written");
        return CaptureFailed;
    }
    return CaptureOk;
}
