#include "capture/Capture.h"

#include "Assets.h"
#include "app/DemoState.h"
#include "app/Frame.h"
#include "app/Startup.h"
#include "music/ModuleRenderer.h"
#include "music/MusicPosition.h"

#include <SFML/Graphics.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int32_t CaptureRate = 44100;
constexpr int SheetColumns = 4;
constexpr int SheetRows = 4;
constexpr unsigned SheetCellWidth = 480;
constexpr unsigned LabelSize = 24;               // pixels
constexpr double ProgressSecondsApart = 0.25;    // terminal bar refresh

using Clock = std::chrono::steady_clock;

// --- Errors -----------------------------------------------------------------

void reportError(const std::string& message)
{
    std::fprintf(stderr, "demo-capture: %s\n", message.c_str());
}

// --- Audio ------------------------------------------------------------------

void putLe(std::vector<char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Writes the module's sound from sample frame `from` (inclusive) to `to`
// (exclusive) as 16-bit stereo WAV at 44100 Hz, padded with silence past the
// song's end so that its length always matches the frames.
bool writeAudio(const std::string& path, std::uint64_t from, std::uint64_t to)
{
    ModuleRenderer music;
    if (!openModule(music, ModuleData.data, ModuleData.size, CaptureRate)) {
        return false;
    }
    renderUntil(music, from);
    const std::uint64_t frames = to - from;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * OutputChannels * 2);
    std::vector<char> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    putLe(header, 36 + dataBytes, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(header, 16, 4);
    putLe(header, 1, 2);                                    // PCM
    putLe(header, OutputChannels, 2);
    putLe(header, CaptureRate, 4);
    putLe(header, CaptureRate * OutputChannels * 2, 4);     // bytes per second
    putLe(header, OutputChannels * 2, 2);                   // bytes per sample frame
    putLe(header, 16, 2);                                   // bits per sample
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    putLe(header, dataBytes, 4);

    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::vector<std::int16_t> chunk(SamplesPerFrame * OutputChannels);
    for (std::uint64_t done = 0; done < frames && out; done += SamplesPerFrame) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(SamplesPerFrame, frames - done));
        std::fill(chunk.begin(), chunk.end(), 0);
        renderFrames(music, chunk.data(), wanted);
        out.write(reinterpret_cast<const char*>(chunk.data()),
                  static_cast<std::streamsize>(wanted * OutputChannels * sizeof(std::int16_t)));
    }
    out.close();
    return !out.fail();
}

// --- Video through ffmpeg ---------------------------------------------------

struct VideoPipe {
    pid_t pid = -1;
    int fd = -1;
};

bool commandAvailable(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Starts ffmpeg reading raw RGBA frames on a pipe. The arguments go to exec
// directly, never through a shell, so a file name is only ever a file name.
bool startVideo(VideoPipe& video, const std::string& file, const std::string& audio, unsigned width, unsigned height)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                     "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-r", "60", "-i", "pipe:0",
                                     "-i", audio, "-map", "0:v", "-map", "1:a",
                                     "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                                     "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "--", file};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp("ffmpeg", argv.data());
        _exit(127);
    }
    close(fds[0]);
    video.pid = pid;
    video.fd = fds[1];
    return true;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Closes the pipe and waits for ffmpeg; true when it finished cleanly.
bool finishVideo(VideoPipe& video)
{
    if (video.pid < 0) {
        return true;
    }
    close(video.fd);
    int status = 0;
    waitpid(video.pid, &status, 0);
    video.pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// --- Contact sheet ----------------------------------------------------------

struct Sheet {
    sf::RenderTexture texture;
    sf::Vector2u cell;
    std::vector<std::uint64_t> frames;   // the 16 frames it shows, in order
};

std::string timeLabel(std::uint64_t frame)
{
    const double seconds = static_cast<double>(frame - 1) / 60.0;
    char label[32];
    std::snprintf(label, sizeof label, "%d:%05.2f", static_cast<int>(seconds / 60), seconds - 60 * static_cast<int>(seconds / 60));
    return label;
}

void addToSheet(Sheet& sheet, const sf::Texture& picture, std::size_t slot, std::uint64_t frame, const sf::Font& font)
{
    const float x = static_cast<float>((slot % SheetColumns) * sheet.cell.x);
    const float y = static_cast<float>((slot / SheetColumns) * sheet.cell.y);
    sf::Sprite thumbnail(picture);
    thumbnail.setScale(static_cast<float>(sheet.cell.x) / static_cast<float>(picture.getSize().x),
                       static_cast<float>(sheet.cell.y) / static_cast<float>(picture.getSize().y));
    thumbnail.setPosition(x, y);
    sheet.texture.draw(thumbnail);
    sf::Text label(timeLabel(frame), font, LabelSize);
    label.setPosition(x + 8.0f, y + static_cast<float>(sheet.cell.y) - LabelSize - 10.0f);
    sf::RectangleShape box(sf::Vector2f(label.getGlobalBounds().width + 12.0f, LabelSize + 8.0f));
    box.setPosition(x + 2.0f, y + static_cast<float>(sheet.cell.y) - LabelSize - 10.0f);
    box.setFillColor(sf::Color(0, 0, 0, 170));
    sheet.texture.draw(box);
    sheet.texture.draw(label);
}

// --- Bench ------------------------------------------------------------------

// Milliseconds per frame in each part of the demo.
struct BenchTimes {
    std::array<std::vector<double>, 4> stretches;
    std::vector<double> all;
};

const char* const StretchNames[4] = {"opening", "main scene before scroller", "scroller", "finale"};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

std::size_t stretchOf(const DemoState& state)
{
    std::size_t stretch = 0;
    if (isFinaleOrder(state.musicPosition)) {
        stretch = 3;
    } else if (state.mainSceneStarted && state.scrollerStarted) {
        stretch = 2;
    } else if (state.mainSceneStarted) {
        stretch = 1;
    }
    return stretch;
}

// Renders frames 1 to `last` as the demo does and times the chosen ones, from
// the clear to the finished picture (the renderer's queue drained).
BenchTimes benchFrames(const CaptureOptions& options, std::uint64_t last, sf::RenderTexture& target,
                       const sf::Font& font, const sf::Texture& logoTexture, sf::Shader& waveShader, bool oneByOne)
{
    // The same unseeded sequence for both drawings, so both draw the same stars.
    std::srand(1);
    Scene scene = createScene(font, logoTexture, waveShader);
    FastDrawing fast;
    if (!oneByOne) {
        prepareFastDrawing(fast, target, scene);
    }
    ModuleRenderer music;
    openModule(music, ModuleData.data, ModuleData.size, CaptureRate);
    DemoState state;
    BenchTimes times;
    for (std::uint64_t frame = 1; frame <= last; ++frame) {
        renderUntil(music, frame * SamplesPerFrame);
        const Clock::time_point started = Clock::now();
        target.clear(sf::Color(0, 0, 0, 255));
        updateCues(state, positionAtFrame(music, (frame - 1) * SamplesPerFrame));
        const bool closeCue = drawFrame(target, state, scene, waveShader, fast);
        target.display();
        if (frame >= options.first && (frame - options.first) % options.every == 0) {
            glFinish();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            times.stretches[stretchOf(state)].push_back(ms);
            times.all.push_back(ms);
        }
        advanceFrameCounters(state);
        if (closeCue) {
            break;
        }
    }
    return times;
}

void printTimes(const char* label, const std::vector<double>& ms)
{
    if (ms.empty()) {
        std::printf("  %-12s no frames\n", label);
        return;
    }
    std::printf("  %-12s %5zu frames  median %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", label, ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
}

double framesPerSecond(const std::vector<double>& ms)
{
    double total = 0.0;
    for (const double m : ms) {
        total += m;
    }
    return total > 0.0 ? 1000.0 * static_cast<double>(ms.size()) / total : 0.0;
}

int runBench(const CaptureOptions& options, std::uint64_t last, sf::RenderTexture& target, const sf::Font& font,
             const sf::Texture& logoTexture, sf::Shader& waveShader)
{
    std::fprintf(stderr, "demo-capture: timing frames %llu to %llu%s\n", static_cast<unsigned long long>(options.first),
                 static_cast<unsigned long long>(last), options.reference ? ", fast and one shape at a time" : "");
    const BenchTimes fast = benchFrames(options, last, target, font, logoTexture, waveShader, false);
    BenchTimes reference;
    if (options.reference) {
        reference = benchFrames(options, last, target, font, logoTexture, waveShader, true);
    }
    for (std::size_t s = 0; s < fast.stretches.size(); ++s) {
        std::printf("%s\n", StretchNames[s]);
        printTimes("fast", fast.stretches[s]);
        if (options.reference) {
            printTimes("one by one", reference.stretches[s]);
            if (!fast.stretches[s].empty()) {
                std::printf("  %-12s %.1f times faster (medians)\n", "gain",
                            percentile(reference.stretches[s], 0.5) / percentile(fast.stretches[s], 0.5));
            }
        }
    }
    if (options.reference) {
        std::printf("one by one: median %.2f ms, p95 %.2f ms, frames per second %.1f\n",
                    percentile(reference.all, 0.5), percentile(reference.all, 0.95), framesPerSecond(reference.all));
        std::printf("gain: %.1f times faster (medians)\n", percentile(reference.all, 0.5) / percentile(fast.all, 0.5));
    }
    std::printf("overall: median %.2f ms, p95 %.2f ms, frames per second %.1f\n", percentile(fast.all, 0.5),
                percentile(fast.all, 0.95), framesPerSecond(fast.all));
    return CaptureOk;
}

// --- Progress ---------------------------------------------------------------

// Counts every simulated frame, written or not: those set the pace.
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
        const int width = 30;
        const int filled = static_cast<int>(width * progress.done / std::max<std::uint64_t>(progress.total, 1));
        std::fprintf(stderr, "\r[%s%s] %llu/%llu frames  %.1f fps  %.0f s left ", std::string(filled, '#').c_str(),
                     std::string(width - filled, '.').c_str(), static_cast<unsigned long long>(progress.done),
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

// --- Files ------------------------------------------------------------------

bool makeDirectory(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) && access(path.c_str(), W_OK) == 0;
    }
    return mkdir(path.c_str(), 0777) == 0;
}

std::string framePath(const std::string& dir, std::uint64_t frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    return dir + "/" + name;
}

}

std::uint64_t findCloseFrame()
{
    ModuleRenderer music;
    openModule(music, ModuleData.data, ModuleData.size, CaptureRate);
    std::uint64_t frame = 1;
    for (;; ++frame) {
        renderUntil(music, frame * SamplesPerFrame);
        if (isCloseCue(positionAtFrame(music, (frame - 1) * SamplesPerFrame)) || music.ended) {
            break;
        }
    }
    return frame;
}

int runCapture(const CaptureOptions& options)
{
    // --- Start-up, as the demo does it ---------------------------------------
    if (!displayAvailable()) {
        reportError("no display could be opened (is DISPLAY set?)");
        return CaptureNoDisplay;
    }
    const std::uint64_t closeFrame = findCloseFrame();
    const std::uint64_t first = options.first;
    const std::uint64_t last = options.last == 0 ? closeFrame : std::min(options.last, closeFrame);
    if (first > last) {
        reportError("--first " + std::to_string(first) + " is after the demo's last frame, " +
                    std::to_string(closeFrame));
        return CaptureFailed;
    }
    if (!options.outDir.empty() && !makeDirectory(options.outDir)) {
        reportError("cannot write to folder '" + options.outDir + "'");
        return CaptureFailed;
    }
    if (!options.videoFile.empty() && !commandAvailable("ffmpeg")) {
        reportError("ffmpeg is not installed; it is needed for --video (Debian package ffmpeg)");
        return CaptureFailed;
    }
    const bool writesAudio = !options.outDir.empty();
    if (writesAudio && !writeAudio(options.outDir + "/audio.wav", (first - 1) * SamplesPerFrame, last * SamplesPerFrame)) {
        reportError("cannot write '" + options.outDir + "/audio.wav'");
        return CaptureFailed;
    }

    const unsigned width = options.logical ? static_cast<unsigned>(LogicalWidth) : WindowWidth;
    const unsigned height = options.logical ? static_cast<unsigned>(LogicalHeight) : WindowHeight;
    sf::RenderTexture target;
    if (!target.create(width, height)) {
        reportError("cannot create a " + std::to_string(width) + " x " + std::to_string(height) + " render texture");
        return CaptureFailed;
    }
    if (!options.logical) {
        target.setView(makeLogicalView());
    }

    sf::Font font;
    if (!font.loadFromMemory(FontData.data, FontData.size)) {
        reportError("the embedded font cannot be decoded");
        return CaptureFailed;
    }
    sf::Texture logoTexture;
    if (!logoTexture.loadFromMemory(LogoImage.data, LogoImage.size, sf::IntRect())) {
        reportError("the embedded logo cannot be decoded");
        return CaptureFailed;
    }
    sf::Shader waveShader;
    waveShader.loadFromMemory(WaveVertexShader, sf::Shader::Vertex);
    if (options.bench) {
        return runBench(options, last, target, font, logoTexture, waveShader);
    }
    Scene scene = createScene(font, logoTexture, waveShader);
    FastDrawing fast;
    prepareFastDrawing(fast, target, scene);

    VideoPipe video;
    const std::string videoAudio = options.videoFile + ".audio.wav";
    if (!options.videoFile.empty()) {
        std::signal(SIGPIPE, SIG_IGN);
        if (!writeAudio(videoAudio, (first - 1) * SamplesPerFrame, last * SamplesPerFrame) ||
            !startVideo(video, options.videoFile, videoAudio, width, height)) {
            std::remove(videoAudio.c_str());
            reportError("cannot start ffmpeg for '" + options.videoFile + "'");
            return CaptureFailed;
        }
    }

    Sheet sheet;
    const std::uint64_t chosen = (last - first) / options.every + 1;
    if (!options.sheetFile.empty()) {
        sheet.cell = sf::Vector2u(SheetCellWidth, SheetCellWidth * height / width);
        if (!sheet.texture.create(sheet.cell.x * SheetColumns, sheet.cell.y * SheetRows)) {
            reportError("cannot create the contact sheet");
            return CaptureFailed;
        }
        sheet.texture.clear(sf::Color(16, 16, 16));
        const int slots = SheetColumns * SheetRows;
        for (int slot = 0; slot < slots && static_cast<std::uint64_t>(slot) < chosen; ++slot) {
            const std::uint64_t step = chosen <= static_cast<std::uint64_t>(slots) ? static_cast<std::uint64_t>(slot)
                                       : static_cast<std::uint64_t>(slot) * (chosen - 1) / (slots - 1);
            sheet.frames.push_back(first + step * options.every);
        }
    }

    ModuleRenderer music;
    openModule(music, ModuleData.data, ModuleData.size, CaptureRate);
    DemoState state;
    Progress progress;
    progress.terminal = isatty(STDERR_FILENO) != 0;
    progress.total = last;
    std::uint64_t lastWritten = 0;
    bool failed = false;

    // --- Frame loop ------------------------------------------------------------
    for (std::uint64_t frame = 1; frame <= last && !failed; ++frame) {
        renderUntil(music, frame * SamplesPerFrame);
        target.clear(sf::Color(0, 0, 0, 255));
        updateCues(state, positionAtFrame(music, (frame - 1) * SamplesPerFrame));
        const bool closeCue = drawFrame(target, state, scene, waveShader, fast);
        target.display();
        const bool chosenFrame = frame >= first && (frame - first) % options.every == 0;
        const auto sheetSlot = std::find(sheet.frames.begin(), sheet.frames.end(), frame);
        if (chosenFrame && (!options.outDir.empty() || video.pid >= 0)) {
            const sf::Image image = target.getTexture().copyToImage();
            if (!options.outDir.empty() && !image.saveToFile(framePath(options.outDir, frame))) {
                reportError("cannot write " + framePath(options.outDir, frame));
                failed = true;
            }
            if (video.pid >= 0 && !writeAll(video.fd, image.getPixelsPtr(), std::size_t(width) * height * 4)) {
                reportError("ffmpeg stopped taking frames");
                failed = true;
            }
        }
        if (sheetSlot != sheet.frames.end()) {
            addToSheet(sheet, target.getTexture(), static_cast<std::size_t>(sheetSlot - sheet.frames.begin()), frame,
                       font);
        }
        advanceFrameCounters(state);
        if (chosenFrame && !failed) {
            lastWritten = frame;
        }
        progress.done = frame;
        showProgress(progress);
        if (closeCue) {
            break;
        }
    }

    // --- Shutdown -------------------------------------------------------------
    if (!finishVideo(video)) {
        reportError("ffmpeg failed to write '" + options.videoFile + "'");
        failed = true;
    }
    if (!options.videoFile.empty()) {
        std::remove(videoAudio.c_str());
    }
    if (!options.sheetFile.empty() && !failed) {
        sheet.texture.display();
        if (!sheet.texture.getTexture().copyToImage().saveToFile(options.sheetFile)) {
            reportError("cannot write '" + options.sheetFile + "'");
            failed = true;
        }
    }
    if (failed) {
        reportError("partial capture: frames " + std::to_string(first) + " to " + std::to_string(lastWritten) +
                    " of " + std::to_string(first) + " to " + std::to_string(last) + " were written");
        return CaptureFailed;
    }
    return CaptureOk;
}
