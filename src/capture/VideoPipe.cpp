#include "capture/VideoPipe.h"

#include "music/Timing.h"

#include <iterator>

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

// The pictures' colours (VideoColour.h), as ffmpeg names them.
const char* const ColourTags[] = {"-colorspace", "bt709", "-color_primaries", "bt709",
                                  "-color_trc", "bt709", "-color_range", "tv"};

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
    std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                          "-pix_fmt", "yuv420p", "-s", size, "-r", std::to_string(FramesPerSecond)};
    // The colours are said twice. Before the pipe they are the raw pictures'
    // own, so that every frame carries them: ffmpeg 7 sets the encoder's
    // colours from the first frame it is given, and of the output options
    // keeps only the matrix and the range, which its filters negotiate; with
    // the output options alone the primaries and the transfer come out
    // unknown there. After it, as the encoder's, which ffmpeg 5 takes. Each
    // of ffmpeg 5.1 and 7.1 makes the same bytes with either or both.
    arguments.insert(arguments.end(), std::begin(ColourTags), std::end(ColourTags));
    arguments.insert(arguments.end(), {"-i", "pipe:0", "-i", asFileUrl(audioFile), "-map", "0:v", "-map", "1:a",
                                       "-c:v", "libx264", "-preset", EncoderPreset, "-crf", QualityFactor,
                                       "-bf", std::to_string(BFramesInARow)});
    arguments.insert(arguments.end(), std::begin(ColourTags), std::end(ColourTags));
    arguments.insert(arguments.end(), {"-c:a", "aac", "-profile:a", "aac_low", "-ar", SoundRate, "-ac", "2",
                                       "-b:a", SoundBitrate, "-movflags", "+faststart", "--", asFileUrl(videoFile)});
    return arguments;
}

bool endedCleanly(const EncoderEnd& end)
{
    return end.reported && end.exited && end.code == 0;
}

std::string describeEnd(const EncoderEnd& end)
{
    if (!end.reported) {
        return "ended, the system could not say how";
    }
    return end.exited ? "ended with status " + std::to_string(end.code) : "was ended by signal " + std::to_string(end.code);
}
