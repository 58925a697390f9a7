/*
 * Writes what --out produces. makeOutputFolder creates the folder and proves it writable, and
 * framePath names each picture's PNG. writeAudio renders the module offline, one picture's worth
 * of samples at a time, into a 16-bit PCM WAV. Its header is built up front from the length the
 * pictures span. Between chunks it polls interruption() and stops on a failed write, deleting the
 * unfinished file.
 */
#include "capture/FrameFiles.h"

#include "Assets.h"
#include "capture/Interruption.h"
#include "music/OfflineClock.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

constexpr std::uint32_t BytesPerSample = 2;    // 16-bit PCM
constexpr std::uint32_t WavHeaderBytes = 44;
constexpr std::uint32_t PcmFormat = 1;
constexpr std::uint32_t FormatChunkBytes = 16;

// Appends the lowest `bytes` bytes of `value`, least significant first, as WAV fields are
// little-endian.
void putLe(std::vector<char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The plain 44-byte PCM header. The RIFF size counts everything after its own 8 bytes, so it is 36
// + dataBytes.
std::vector<char> wavHeader(std::uint32_t dataBytes)
{
    std::vector<char> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    putLe(header, WavHeaderBytes - 8 + dataBytes, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(header, FormatChunkBytes, 4);
    putLe(header, PcmFormat, 2);
    putLe(header, OutputChannels, 2);
    putLe(header, OutputRate, 4);
    putLe(header, OutputRate * OutputChannels * BytesPerSample, 4);   // bytes per second
    putLe(header, OutputChannels * BytesPerSample, 2);                // bytes per sample frame
    putLe(header, 8 * BytesPerSample, 2);                             // bits per sample
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    putLe(header, dataBytes, 4);
    return header;
}

}

bool makeOutputFolder(const std::string& path)
{
    std::error_code error;
    // The error is not checked here: a folder that already exists also reports one, and
    // is_directory decides.
    std::filesystem::create_directory(path, error);
    if (!std::filesystem::is_directory(path, error)) {
        return false;
    }
    // Writable: a file can be made in it.
    const std::filesystem::path probe = std::filesystem::path(path) / ".demo-capture-probe";
    // Creating a file, and not the folder's permissions, is the test; the probe is removed whether
    // or not it opened.
    const bool writable = std::ofstream(probe).good();
    std::filesystem::remove(probe, error);
    return writable;
}

std::string framePath(const std::string& dir, std::uint64_t frame)
{
    char name[32];
    // Six digits, zero-padded, so frame 7 is frame-000007.png and names sort in frame order up to
    // 999999.
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    return dir + "/" + name;
}

bool writeAudio(const std::string& path, std::uint64_t first, std::uint64_t last)
{
    // Without a decoded module the sound is silence of the pictures' length.
    OfflineClock clock;
    const bool decoded = openOfflineClock(clock, ModuleData.data, ModuleData.size);
    ModuleRenderer& music = clock.music;
    if (decoded) {
        // Skips the sound of the pictures before `first`; with first 1 nothing is skipped.
        renderUntil(music, (first - 1) * SamplesPerFrame);
    }
    // Counts sample frames, not pictures: the number of pictures times SamplesPerFrame.
    const std::uint64_t frames = (last - first + 1) * SamplesPerFrame;
    const std::vector<char> header = wavHeader(static_cast<std::uint32_t>(frames * OutputChannels * BytesPerSample));
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::vector<std::int16_t> chunk(SamplesPerFrame * OutputChannels);
    std::uint64_t done = 0;
    // Each pass writes one picture's samples. `done` stays short of `frames` when a write fails or
    // a signal arrives, which the check below uses.
    for (; done < frames && out && interruption() == 0; done += SamplesPerFrame) {
        // Cleared on every pass, so an undecoded module writes silence of the full length.
        std::fill(chunk.begin(), chunk.end(), 0);
        if (decoded) {
            renderFrames(music, chunk.data(), SamplesPerFrame);
        }
        out.write(reinterpret_cast<const char*>(chunk.data()),
                  static_cast<std::streamsize>(chunk.size() * sizeof(std::int16_t)));
    }
    out.close();
    // A failed or cut-short file is deleted, so no WAV whose length disagrees with its header is
    // left.
    if (out.fail() || done < frames) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}
