// The ffmpeg pipe on POSIX systems: fork, exec, and a pipe on its input.

#include "capture/VideoPipe.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int CommandNotRun = 127;   // the exit status of a child that could not start ffmpeg

// Async-signal-safe, so that the child may use it between fork and exec.
void restoreDefault(int signal)
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
}

}

struct VideoPipe {
    pid_t process;
    int input;       // the pipe's writing end
};

bool videoEncoderAvailable()
{
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/ffmpeg";
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

VideoPipe* startVideo(const std::string& videoFile, const std::string& audioFile, unsigned width, unsigned height)
{
    // A pipe whose reader has gone must fail the write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // ffmpeg's end is learned by waiting for it. A SIGCHLD ignored by whoever
    // started this program (that survives exec) would have the system reap
    // ffmpeg unseen and the wait fail.
    restoreDefault(SIGCHLD);
    int fds[2];
    if (pipe(fds) != 0) {
        return nullptr;
    }
#if defined(F_SETPIPE_SZ)
    // A request only: a system that refuses it keeps its default buffer.
    fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(VideoPipeBytes));
#endif
    std::vector<std::string> args = encoderArguments(videoFile, audioFile, width, height);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return nullptr;
    }
    if (pid == 0) {
        // Ignored signals stay ignored across exec: ffmpeg starts with the
        // defaults, as from a shell.
        restoreDefault(SIGPIPE);
        restoreDefault(SIGCHLD);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp("ffmpeg", argv.data());
        _exit(CommandNotRun);
    }
    close(fds[0]);
    return new VideoPipe{pid, fds[1]};
}

bool writeVideoFrame(VideoPipe& video, const std::uint8_t* pixels, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(video.input, pixels, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        pixels += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void abandonVideo(VideoPipe& video)
{
    kill(video.process, SIGKILL);
}

EncoderEnd finishVideo(VideoPipe* video)
{
    if (video == nullptr) {
        return EncoderEnd{};
    }
    close(video->input);
    int status = 0;
    pid_t waited = -1;
    do {
        waited = waitpid(video->process, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const bool reported = waited == video->process;
    delete video;
    if (!reported) {
        return EncoderEnd{false, false, 0};
    }
    if (WIFEXITED(status)) {
        return EncoderEnd{true, true, WEXITSTATUS(status)};
    }
    return EncoderEnd{true, false, WTERMSIG(status)};
}
