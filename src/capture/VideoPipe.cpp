#include "capture/VideoPipe.h"

#include "music/Timing.h"

namespace {

// Measured on this content (docs/performance.md): the video site's two
// B-frames in a row cost nothing; its closed groups of half a second cost 4 %
// in size and 7 % in encoding time, so the groups stay closed (x264's
// default) at x264's default length. The quality factor is half a step above
// the old 18 (SSIM 0.0002 lower), which pays for the bits of the sharpened
// chroma; x264's one-refinement motion search (subme=1) would save a quarter
// of the encoding but costs 4 % in size, which this budget has no room for.
constexpr int BFramesInARow = 2;
const char EncoderPreset[] = "veryfast";
const char QualityFactor[] = "18.5";
// The video site's recommendation for the sound: AAC-LC stereo, 48 kHz, 384 kb/s.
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
            "-c:v", "libx264", "-preset", EncoderPreset, "-crf", QualityFactor,
            "-bf", std::to_string(BFramesInARow),
            "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
            "-c:a", "aac", "-profile:a", "aac_low", "-ar", SoundRate, "-ac", "2", "-b:a", SoundBitrate,
            "-movflags", "+faststart", "--", asFileUrl(videoFile)};
}
