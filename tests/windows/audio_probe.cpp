// Probe of the waveOut sound output: plays a module through AudioOutput and
// compares what playedFrames reports with the wall clock. Prints one
// `key: value` line per finding; measures, asserts nothing about timing.
//
//   audio_probe MODULE.xm --no-device
//       Expects no device: audioDeviceAvailable() false and openAudioOutput()
//       null. Exit status 0 when so.
//   audio_probe MODULE.xm --play SECONDS [--skip SECONDS] [--trace FILE]
//       Plays for SECONDS of wall time, after rendering and discarding the
//       first --skip seconds of the song (to reach its end quickly); --trace
//       writes every reading as `seconds frames` lines. Exit status 0 when a
//       device opened and the played frames and the row they belong to
//       advanced.

#include "music/AudioOutput.h"
#include "music/ModuleFeed.h"
#include "music/MusicPosition.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Rate = 44100;          // sample frames per second
constexpr DWORD PollMs = 2;                   // between two position readings
constexpr double ReportStepSeconds = 1.0;     // a line of progress this often
constexpr double MillisecondsPerSecond = 1000.0;
// A sample at least this loud (of 32767) counts as sound; sink_recorder.py
// uses the same level on what the sound server played.
constexpr int SoundThreshold = 64;
constexpr std::size_t ScanChunkFrames = 4096;
// FILETIME counts 100 ns steps from 1601; Unix time seconds from 1970.
constexpr std::uint64_t FileTimeUnixEpoch = 116444736000000000ull;
constexpr double FileTimeStepsPerSecond = 1e7;

using Clock = std::chrono::steady_clock;

struct Reading {
    double seconds;         // wall time since openAudioOutput returned
    std::uint64_t frames;   // playedFrames at that time
};

std::vector<char> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The wall clock as Unix seconds; under Wine the host's real-time clock, so
// it compares with times taken by Linux programs.
double unixSeconds()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const std::uint64_t steps = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(steps - FileTimeUnixEpoch) / FileTimeStepsPerSecond;
}

// First and last frame with sound among `frames` frames of the song from
// `skipFrames` on, rendered again offline; -1 when there is none.
void soundSpan(const std::vector<char>& module, std::uint64_t skipFrames, std::uint64_t frames,
               long long& first, long long& last)
{
    first = last = -1;
    ModuleRenderer renderer;
    openModule(renderer, module.data(), module.size(), Rate);
    renderUntil(renderer, skipFrames);
    std::vector<std::int16_t> samples(ScanChunkFrames * OutputChannels);
    std::uint64_t done = 0;
    while (done < frames) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(ScanChunkFrames, frames - done));
        const std::size_t got = renderFrames(renderer, samples.data(), wanted);
        for (std::size_t i = 0; i < got * OutputChannels; ++i) {
            if (std::abs(samples[i]) >= SoundThreshold) {
                const auto frame = static_cast<long long>(done + i / OutputChannels);
                first = first < 0 ? frame : first;
                last = frame;
            }
        }
        done += got;
        if (got < wanted) {
            break;
        }
    }
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int probeNoDevice()
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = Rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = Rate * format.nBlockAlign;
    HWAVEOUT device = nullptr;
    const MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (opened == MMSYSERR_NOERROR) {
        waveOutClose(device);
    }
    std::printf("waveout_devices: %u\n", waveOutGetNumDevs());
    std::printf("waveout_open_result: %u\n", static_cast<unsigned>(opened));
    const bool available = audioDeviceAvailable();
    std::printf("audio_device_available: %s\n", available ? "yes" : "no");
    ModuleFeed feed;
    AudioOutput* output = openAudioOutput(feed, Rate);
    std::printf("open_audio_output: %s\n", output != nullptr ? "opened" : "null");
    closeAudioOutput(output);
    return !available && output == nullptr ? 0 : 1;
}

// Least-squares line frames = slope × seconds + intercept through the readings
// taken while playback ran.
void fitLine(const std::vector<Reading>& readings, double& slope, double& intercept)
{
    double sumT = 0, sumF = 0, sumTT = 0, sumTF = 0;
    for (const Reading& r : readings) {
        sumT += r.seconds;
        sumF += static_cast<double>(r.frames);
        sumTT += r.seconds * r.seconds;
        sumTF += r.seconds * static_cast<double>(r.frames);
    }
    const double n = static_cast<double>(readings.size());
    slope = (n * sumTF - sumT * sumF) / (n * sumTT - sumT * sumT);
    intercept = (sumF - slope * sumT) / n;
}

void writeTrace(const std::string& path, const std::vector<Reading>& readings)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        std::fprintf(stderr, "audio_probe: cannot write %s\n", path.c_str());
        return;
    }
    for (const Reading& r : readings) {
        std::fprintf(file, "%.6f %llu\n", r.seconds, static_cast<unsigned long long>(r.frames));
    }
    std::fclose(file);
}

int probePlay(const std::vector<char>& module, double seconds, double skipSeconds, const std::string& tracePath)
{
    ModuleFeed feed;
    if (!openModule(feed.renderer, module.data(), module.size(), Rate)) {
        std::puts("module: not a module");
        return 1;
    }
    const auto skipFrames = static_cast<std::uint64_t>(skipSeconds * Rate);
    renderUntil(feed.renderer, skipFrames);
    std::printf("audio_device_available: %s\n", audioDeviceAvailable() ? "yes" : "no");

    const Clock::time_point beforeOpen = Clock::now();
    AudioOutput* output = openAudioOutput(feed, Rate);
    const Clock::time_point opened = Clock::now();
    const double openedUnix = unixSeconds();
    std::printf("open_unix_seconds: %.6f\n", openedUnix);
    std::printf("open_ms: %.1f\n", std::chrono::duration<double, std::milli>(opened - beforeOpen).count());
    if (output == nullptr) {
        std::puts("open_audio_output: null");
        return 1;
    }

    std::vector<Reading> readings;
    std::uint64_t previous = 0;
    int stepBacks = 0;
    std::uint64_t largestStepBack = 0;
    MusicPosition firstPosition = 0, lastPosition = 0;
    double nextReport = ReportStepSeconds;
    bool reportedOneSecond = false;
    while (secondsSince(opened) < seconds) {
        const std::uint64_t frames = playedFrames(*output);
        const double now = secondsSince(opened);
        if (frames < previous) {
            ++stepBacks;
            largestStepBack = std::max(largestStepBack, previous - frames);
        }
        previous = frames;
        readings.push_back({now, frames});
        if (!reportedOneSecond && now >= 1.0) {
            reportedOneSecond = true;
            std::printf("frames_at_1s: %llu (at %.4f s; %.1f ms behind the clock)\n",
                        static_cast<unsigned long long>(frames), now,
                        (now - static_cast<double>(frames) / Rate) * MillisecondsPerSecond);
        }
        MusicPosition position;
        {
            std::lock_guard<std::mutex> guard(feed.lock);
            position = positionAtFrame(feed.renderer, skipFrames + frames);
        }
        if (readings.size() == 1) {
            firstPosition = position;
        }
        lastPosition = position;
        if (now >= nextReport) {
            std::printf("at %.3f s: frames %llu (%.3f s of audio), order %u row %u\n", now,
                        static_cast<unsigned long long>(frames), static_cast<double>(frames) / Rate,
                        musicOrder(position), musicRow(position));
            nextReport += ReportStepSeconds;
        }
        Sleep(PollMs);
    }
    const std::uint64_t finalFrames = playedFrames(*output);
    if (!tracePath.empty()) {
        writeTrace(tracePath, readings);
    }

    // The first readings before the device starts counting and the readings
    // after the song's end lie off the line; the fit uses the ones between.
    std::vector<Reading> playing;
    for (const Reading& r : readings) {
        if (r.frames > 0 && r.frames < finalFrames) {
            playing.push_back(r);
        }
    }
    const auto firstMoving = std::find_if(readings.begin(), readings.end(),
                                          [](const Reading& r) { return r.frames > 0; });
    if (firstMoving != readings.end()) {
        std::printf("first_frames_after_ms: %.1f\n", firstMoving->seconds * MillisecondsPerSecond);
    }
    if (playing.size() > 2) {
        double slope = 0, intercept = 0;
        fitLine(playing, slope, intercept);
        double worst = 0, sumSquares = 0;
        for (const Reading& r : playing) {
            const double residual = (static_cast<double>(r.frames) - (slope * r.seconds + intercept)) / Rate;
            worst = std::max(worst, std::abs(residual));
            sumSquares += residual * residual;
        }
        std::printf("readings: %zu while playing\n", playing.size());
        std::printf("rate_measured: %.1f frames/s (%.4f of nominal)\n", slope, slope / Rate);
        std::printf("latency_ms: %.1f (wall time when the line through the readings leaves 0 frames)\n",
                    -intercept / slope * MillisecondsPerSecond);
        std::printf("jitter_ms: rms %.2f, worst %.2f (readings against that line)\n",
                    std::sqrt(sumSquares / static_cast<double>(playing.size())) * MillisecondsPerSecond,
                    worst * MillisecondsPerSecond);
    }
    std::printf("step_backs: %d (largest %llu frames)\n", stepBacks, static_cast<unsigned long long>(largestStepBack));
    std::printf("final_frames: %llu (%.3f s)\n", static_cast<unsigned long long>(finalFrames),
                static_cast<double>(finalFrames) / Rate);
    std::printf("song_end_rendered: %s (song frames rendered %llu)\n", feed.renderer.ended ? "yes" : "no",
                static_cast<unsigned long long>(feed.renderer.renderedFrames));
    long long firstSound = 0, lastSound = 0;
    soundSpan(module, skipFrames, finalFrames, firstSound, lastSound);
    std::printf("song_sound_frames: first %lld last %lld (of the frames played)\n", firstSound, lastSound);
    std::printf("position_first: order %u row %u\n", musicOrder(firstPosition), musicRow(firstPosition));
    std::printf("position_last: order %u row %u\n", musicOrder(lastPosition), musicRow(lastPosition));

    const Clock::time_point beforeClose = Clock::now();
    closeAudioOutput(output);
    std::printf("close_ms: %.1f\n", std::chrono::duration<double, std::milli>(Clock::now() - beforeClose).count());
    return finalFrames > 0 && lastPosition != firstPosition ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    const std::string usage =
        "usage: audio_probe MODULE.xm --no-device\n"
        "       audio_probe MODULE.xm --play SECONDS [--skip SECONDS] [--trace FILE]\n";
    if (argc < 3) {
        std::fputs(usage.c_str(), stderr);
        return 2;
    }
    const std::vector<char> module = readFile(argv[1]);
    if (module.empty()) {
        std::fprintf(stderr, "audio_probe: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string mode = argv[2];
    if (mode == "--no-device" && argc == 3) {
        return probeNoDevice();
    }
    if (mode != "--play" || argc < 4 || argc % 2 != 0) {
        std::fputs(usage.c_str(), stderr);
        return 2;
    }
    double skipSeconds = 0.0;
    std::string tracePath;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--skip") {
            skipSeconds = std::atof(argv[i + 1]);
        } else if (option == "--trace") {
            tracePath = argv[i + 1];
        } else {
            std::fputs(usage.c_str(), stderr);
            return 2;
        }
    }
    return probePlay(module, std::atof(argv[3]), skipSeconds, tracePath);
}
