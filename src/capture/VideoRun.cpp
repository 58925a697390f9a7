/*
 * Runs one --video capture from start to finish. startVideoRun derives the partial and sound names
 * from the requested one, writes the sound, and only then starts ffmpeg and the picture stream,
 * since ffmpeg reads that sound file. finishVideoRun must follow it: it stops ffmpeg when the
 * video is unwanted, drains and joins the stream, waits for ffmpeg, and then does one of three
 * things: discards the partial file, reports a failure, or renames the file to the requested name.
 * The sound file is removed on every path through finishVideoRun.
 */
#include "capture/VideoRun.h"

#include "capture/FrameFiles.h"
#include "capture/Interruption.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The extension stays last, so ffmpeg still picks the container from it: "out/take.mp4" gives
// "out/take.partial.mp4", and "take" gives "take.partial".
std::string partialName(const std::string& videoFile)
{
    const std::filesystem::path path(videoFile);
    return (path.parent_path() / (path.stem().string() + ".partial" + path.extension().string())).string();
}

// The frame of the n-th picture ffmpeg took (--video takes every frame).
std::uint64_t takenThrough(const CaptureOptions& options, std::uint64_t taken)
{
    // With first 100, taking 3 pictures reaches frame 102; taking 0 gives first - 1.
    return options.first - 1 + taken;
}

// Why ffmpeg gave no video, in one clause.
std::string encoderFailure(const CaptureOptions& options, std::uint64_t last, const EncoderEnd& end,
                           std::uint64_t taken, bool tookEvery)
{
    // There are three cases: every picture was written but the exit was not clean, none were
    // taken, or ffmpeg stopped part way, which names the range it did take.
    const std::string how = describeEnd(end);
    if (tookEvery) {
        return "ffmpeg took every frame (" + frameRange(options.first, last) + ") but " + how;
    }
    if (taken == 0) {
        return "ffmpeg " + how + " before taking any frame";
    }
    return "ffmpeg " + how + " after taking frames " + frameRange(options.first, takenThrough(options, taken)) +
           " of " + frameRange(options.first, last);
}

}

std::string startVideoRun(VideoRun& video, const CaptureOptions& options, std::uint64_t last, sf::Vector2u size)
{
    video.file = options.videoFile;
    video.partial = partialName(video.file);
    video.sound = video.file + ".audio.wav";
    removeIfInterruptedTwice(video.sound);
    removeIfInterruptedTwice(video.partial);
    if (!writeAudio(video.sound, options.first, last)) {
        return "cannot write the video's sound to '" + video.sound + "'";
    }
    // ffmpeg writes only to the partial name, so an existing video with the requested name is
    // untouched until the rename.
    video.pipe = startVideo(video.partial, video.sound, size.x, size.y);
    if (video.pipe == nullptr) {
        // If ffmpeg cannot start, the sound written just before is removed, so a failed start
        // leaves no file behind.
        std::remove(video.sound.c_str());
        return "cannot start ffmpeg";
    }
    startVideoStream(video.stream, *video.pipe, size.x, size.y);
    return "";
}

std::string finishVideoRun(VideoRun& video, const CaptureOptions& options, std::uint64_t last, bool wanted,
                           Progress& progress)
{
    // Killing ffmpeg first makes the worker's pending writes fail, so the join inside
    // finishVideoStream cannot block on a pipe nobody reads.
    if (!wanted) {
        abandonVideo(*video.pipe);
    }
    // The worker writes through the pipe, so it must be joined before finishVideo closes and
    // deletes it.
    const bool streamed = finishVideoStream(video.stream);
    // This only raises the count, to the last frame ffmpeg actually took.
    progress.done = std::max(progress.done, takenThrough(options, video.stream.written));
    showProgress(progress);
    endProgress(progress, wanted && streamed);
    const EncoderEnd end = finishVideo(video.pipe);
    video.pipe = nullptr;
    std::string failure;
    std::error_code ignored;
    // An interruption discards the video even when it came out complete.
    if (!wanted || interruption() != 0) {
        std::filesystem::remove(video.partial, ignored);
    } else if (!streamed || !endedCleanly(end)) {
        std::filesystem::remove(video.partial, ignored);
        failure = encoderFailure(options, last, end, video.stream.written, streamed);
    } else {
        // This is set before the rename, so it stays true when the rename fails; the message then
        // points to the partial file, which is kept.
        video.whole = true;
        std::error_code error;
        std::filesystem::rename(video.partial, video.file, error);
        if (error) {
            failure = "the finished video cannot be named '" + video.file + "' (" + error.message() +
                      "); it is in '" + video.partial + "'";
        }
    }
    std::filesystem::remove(video.sound, ignored);
    return failure;
}
