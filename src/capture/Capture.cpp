#include "capture/Capture.h"

#include "Assets.h"
#include "app/Startup.h"
#include "capture/Bench.h"
#include "capture/ContactSheet.h"
#include "capture/FrameFiles.h"
#include "capture/OfflineDemo.h"
#include "capture/Progress.h"
#include "capture/VideoPipe.h"
#include "capture/VideoStream.h"
#include "music/OfflineClock.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

void reportError(const std::string& message)
{
    std::fprintf(stderr, "demo-capture: %s\n", message.c_str());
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
