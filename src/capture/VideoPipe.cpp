#include "capture/VideoPipe.h"

#include "music/Timing.h"

namespace {

// What the video site asks of uploads: a closed group of pictures of half a
// second (x264 closes them unless told otherwise), two B-frames in a row, and
// AAC-LC stereo at 48 kHz and 384 kb/s. The picture quality and the encoder's
// effort were chosen by measuring this content (README, Performance).
constexpr int PicturesPerGroup = FramesPerSecond / 2;
constexpr int BFramesInARow = 2;
const char EncoderPreset[] = "veryfast";
const char QualityFactor[] = "18";
const char EncoderTuning[] = "subme=1";   // quarter-pixel motion from one refinement: a third less work
const char SoundRate[] = "48000";
const char SoundBitrate[] = "384k";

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
            "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-r", std::to_string(FramesPerSecond),
            "-i", "pipe:0", "-i", asFileUrl(audioFile), "-map", "0:v", "-map", "1:a",
            "-c:v", "libx264", "-preset", EncoderPreset, "-crf", QualityFactor, "-x264-params", EncoderTuning,
            "-g", std::to_string(PicturesPerGroup), "-bf", std::to_string(BFramesInARow),
            "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
            "-c:a", "aac", "-profile:a", "aac_low", "-ar", SoundRate, "-ac", "2", "-b:a", SoundBitrate,
            "-movflags", "+faststart", "--", asFileUrl(videoFile)};
}
