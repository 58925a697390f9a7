#include "capture/VideoPipe.h"

#include "music/Timing.h"

namespace {

// ffmpeg reads a name with a colon in it (take:2.mp4) as a protocol's URL;
// its file protocol takes the whole rest as the path, whatever it holds.
std::string asFileUrl(const std::string& path)
{
    return "file:" + path;
}

}

std::vector<std::string> encoderArguments(const std::string& videoFile, const std::string& audioFile,
                                          unsigned width, unsigned height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-r", std::to_string(FramesPerSecond),
            "-i", "pipe:0", "-i", asFileUrl(audioFile), "-map", "0:v", "-map", "1:a",
            "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
            "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "--", asFileUrl(videoFile)};
}
