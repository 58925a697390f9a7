/*
 * Runs one capture. It holds the display, opens the offline music clock to find the picture that
 * closes the demo, and clamps the asked range to it. It then either hands over to the bench or
 * writes the sound, the PNG frames, the contact sheet and the video. Each picture from 1 on is
 * drawn exactly once, chosen or not, so the chosen pictures follow from the same run of state as
 * the live demo. Interruptions are polled between the stages and in the picture loop. Each early
 * end reports its cause and then, through whatIsLeft, what was written up to then.
 */
#include "capture/Capture.h"

#include "Assets.h"
#include "app/Startup.h"
#include "capture/Bench.h"
#include "capture/ContactSheet.h"
#include "capture/FrameFiles.h"
#include "capture/Interruption.h"
#include "capture/OfflineDemo.h"
#include "capture/Progress.h"
#include "capture/VideoRun.h"
#include "music/OfflineClock.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Every message carries the program's name, as the usage text does.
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
    // runCapture asks only after a start that failed, so the empty string for Ready is never
    // shown.
    case OfflineStart::Ready: break;
    }
    return "";
}

// What an early end leaves of what was asked for, as clauses to follow its cause.
std::string whatIsLeft(const CaptureOptions& options, std::uint64_t last, std::uint64_t pngThrough,
                       const VideoRun& video)
{
    // Each clause begins with "; " so it can follow the cause directly. With --out out, first 1,
    // pngThrough 120 and last 600, it reads "; frames 1 to 120 of 1 to 600 are in 'out'". A
    // pngThrough below first, as 0 always is, means no PNG was written. The sheet is always
    // reported missing because every caller runs before the sheet is saved or after saving it
    // failed.
    std::string left;
    if (!options.outDir.empty()) {
        left += pngThrough >= options.first ? "; frames " + frameRange(options.first, pngThrough) + " of " +
                                                  frameRange(options.first, last) + " are in '" + options.outDir + "'"
                                            : "; no frame was written to '" + options.outDir + "'";
    }
    if (!options.videoFile.empty() && !video.whole) {
        left += "; no video was written";
    }
    if (!options.sheetFile.empty()) {
        left += "; no contact sheet was written";
    }
    return left;
}

// SIGHUP is only named where the platform defines it; any other signal is given by its number.
std::string signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
#if defined(SIGHUP)
    case SIGHUP: return "SIGHUP";
#endif
    default: return "signal " + std::to_string(signal);
    }
}

// The message is printed before endByInterruption ends the process with the same signal.
[[noreturn]] void endInterrupted(const std::string& left)
{
    reportError("interrupted by " + signalName(interruption()) + left);
    endByInterruption(interruption());
}

}

// firstPictureWhere returns 0 when no picture from 1 on meets the close cue. The fallback rounds
// the song's length up to whole pictures: 1000 with 300 per picture gives (1000 + 299) / 300 = 4.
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
    // No display has an exit status of its own, apart from every other failure.
    if (!holdDisplay(display)) {
        reportError("no display could be opened (is DISPLAY set?)");
        return CaptureNoDisplay;
    }
    OfflineClock timeline;
    // A module that cannot be decoded is only a warning; the capture goes on.
    if (!openOfflineClock(timeline, ModuleData.data, ModuleData.size)) {
        reportError("warning: the embedded module cannot be decoded; the pictures follow the tune's fixed timing "
                    "and the sound is silence");
    }
    const std::uint64_t closeFrame = findCloseFrame(timeline);
    const std::uint64_t first = options.first;
    // options.last is 0 only when --last was not given, since parseCount rejects 0. --last 99999
    // against a close frame of 5000 gives 5000.
    const std::uint64_t last = options.last == 0 ? closeFrame : std::min(options.last, closeFrame);
    // This can happen with a --first past the close frame, such as --first 6000 when the demo
    // closes at 5000.
    if (first > last) {
        reportError("--first " + std::to_string(first) + " is after the demo's last frame, " +
                    std::to_string(closeFrame));
        return CaptureFailed;
    }
    // The bench writes nothing, so it comes before the interruption handling and before any output
    // folder or encoder is checked.
    if (options.bench) {
        return runBench(options, last);
    }
    catchInterruptions();
    if (!options.outDir.empty() && !makeOutputFolder(options.outDir)) {
        reportError("cannot write to folder '" + options.outDir + "'");
        return CaptureFailed;
    }
    if (!options.videoFile.empty()) {
        if (!videoEncoderAvailable()) {
            reportError("ffmpeg was not found; it is needed for --video (on Debian, the package ffmpeg)");
            return CaptureFailed;
        }
        // An empty parent means the current folder. The error_code overload reports an unreadable
        // folder as missing instead of throwing.
        const std::filesystem::path folder = std::filesystem::path(options.videoFile).parent_path();
        std::error_code error;
        if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
            reportError("cannot write '" + options.videoFile + "': there is no folder '" + folder.string() + "'");
            return CaptureFailed;
        }
    }
    // Made before the sound is written so that whatIsLeft can be given it; it is not yet whole.
    VideoRun video;
    // The sound for frames first to last is written before any picture. If an interruption broke
    // it off, that interruption is reported rather than a write error.
    if (!options.outDir.empty() && !writeAudio(options.outDir + "/audio.wav", first, last)) {
        if (interruption() != 0) {
            endInterrupted(whatIsLeft(options, last, 0, video));
        }
        reportError("cannot write '" + options.outDir + "/audio.wav'");
        return CaptureFailed;
    }

    // --- Start-up, as the demo does it ------------------------------------------
    OfflineDemo demo;
    // Batched drawing, as the live demo uses once prepareCloudBatch has run.
    const OfflineStart start =
        startOfflineDemo(demo, options.logical, true, sf::Vector2u(options.width, options.height));
    if (start != OfflineStart::Ready) {
        reportError(startFailure(start));
        return CaptureFailed;
    }
    // The sheet and the video take the target's own size, not the sizes in the options.
    const sf::Vector2u size = demo.target.getSize();
    ContactSheet sheet;
    if (!options.sheetFile.empty() && !startContactSheet(sheet, size, first, last, options.every)) {
        reportError("cannot create the contact sheet");
        return CaptureFailed;
    }
    if (!options.videoFile.empty()) {
        const std::string failure = startVideoRun(video, options, last, size);
        // An interruption during the encoder's start is reported as an interruption, with its own
        // exit, not as the start's failure.
        if (!failure.empty() && interruption() != 0) {
            endInterrupted(whatIsLeft(options, last, 0, video));
        }
        if (!failure.empty()) {
            reportError(failure);
            return CaptureFailed;
        }
    }
    Progress progress;
    progress.terminal = stderrIsTerminal();
    progress.total = last;
    std::uint64_t pngThrough = 0;   // the last frame written as a PNG file
    std::string failure;            // the first thing that went wrong, said once at the end
    bool encoderStopped = false;    // ffmpeg stopped taking pictures: finishing the video says why

    // --- Picture loop ------------------------------------------------------------
    // With --video the picture is read back and handed to the stream's worker,
    // which converts and writes it while the next one is drawn.
    while (failure.empty() && !encoderStopped && interruption() == 0 && demo.frame < last && !demo.state.closeCue) {
        // Pictures before first are drawn too, because each picture's state depends on all those
        // before it.
        drawNextPicture(demo);
        const std::uint64_t frame = demo.frame;
        // The same choice as the bench: at or after first, on the every grid.
        const bool chosen = frame >= first && (frame - first) % options.every == 0;
        if (chosen && video.pipe != nullptr) {
            // No free slot means ffmpeg has stopped taking pictures. No failure is set here;
            // finishVideoRun gives the reason.
            std::uint8_t* slot = freeVideoSlot(video.stream);
            if (slot == nullptr) {
                encoderStopped = true;
                break;
            }
            // A picture not read back would leave in the slot the one from
            // VideoSlots frames before.
            if (!readBackPicture(demo, slot)) {
                failure = "frame " + std::to_string(frame) + " cannot be read back from OpenGL";
                break;
            }
            handOverPicture(video.stream);
        }
        if (chosen && !options.outDir.empty()) {
            // pngThrough moves only after a successful save, so whatIsLeft counts only the files
            // that were written.
            if (!demo.target.getTexture().copyToImage().saveToFile(framePath(options.outDir, frame))) {
                failure = "cannot write " + framePath(options.outDir, frame);
                break;
            }
            pngThrough = frame;
        }
        // Every drawn picture is offered to the sheet, including those before first; which of them
        // it keeps rests on the first, last and every it was started with.
        if (!options.sheetFile.empty()) {
            addToContactSheet(sheet, demo.target.getTexture(), frame, demo.resources.font);
        }
        // With a video, progress follows the pictures the encoder has written, not those drawn: at
        // frame 300 with first 1 and 290 written, it shows 290. Before first, or with no video, it
        // shows the drawn frame.
        progress.done = video.pipe != nullptr && frame >= first
                            ? std::min(frame, first - 1 + picturesWritten(video.stream))
                            : frame;
        showProgress(progress);
    }

    // --- Shutdown ----------------------------------------------------------------
    if (video.pipe != nullptr) {
        // The finish is told whether the run got through without failure or interruption. The
        // loop's failure, if there is one, wins over the video's.
        const std::string videoFailure =
            finishVideoRun(video, options, last, failure.empty() && interruption() == 0, progress);
        failure = failure.empty() ? videoFailure : failure;
    } else {
        endProgress(progress, false);
    }
    // The total is reported as complete only for a whole video and no failure.
    reportTotal(progress, video.whole && failure.empty());
    // Checked only after the video has been finished, so the stream is stopped before the process
    // ends by the signal.
    if (interruption() != 0) {
        endInterrupted(whatIsLeft(options, last, pngThrough, video));
    }
    // The sheet is saved only when nothing has failed; a failure to save becomes the failure
    // reported.
    if (!options.sheetFile.empty() && failure.empty() && !saveContactSheet(sheet, options.sheetFile)) {
        failure = "cannot write '" + options.sheetFile + "'";
    }
    if (!failure.empty()) {
        reportError(failure + whatIsLeft(options, last, pngThrough, video));
        return CaptureFailed;
    }
    return CaptureOk;
}
