// The ffmpeg pipe on Windows: CreateProcess with an anonymous pipe as its
// standard input. Windows hands a program one command line, which the
// program splits into arguments itself; every argument is quoted by the
// rules that split it back exactly, so a file name stays one argument.

#include "capture/VideoPipe.h"

#include <windows.h>

namespace {

constexpr DWORD PathLimit = 32768;   // characters, the longest path Windows takes

// One argument as the C runtime's command-line splitting reads it back:
// in quotes, backslashes doubled where they come before a quote.
std::string quotedArgument(const std::string& argument)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

std::string encoderPath()
{
    std::string path(PathLimit, '\0');
    const DWORD length = SearchPathA(nullptr, "ffmpeg", ".exe", PathLimit, path.data(), nullptr);
    path.resize(length > 0 && length < PathLimit ? length : 0);
    return path;
}

}

struct VideoPipe {
    HANDLE process;
    HANDLE input;    // the pipe's writing end
};

bool videoEncoderAvailable()
{
    return !encoderPath().empty();
}

VideoPipe* startVideo(const std::string& videoFile, const std::string& audioFile, unsigned width, unsigned height)
{
    const std::string program = encoderPath();
    if (program.empty()) {
        return nullptr;
    }
    std::string commandLine;
    for (const std::string& argument : encoderArguments(videoFile, audioFile, width, height)) {
        commandLine += (commandLine.empty() ? "" : " ") + quotedArgument(argument);
    }
    // Only the reading end is inherited, so ffmpeg sees the end of its input
    // once this process closes the writing end.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, static_cast<DWORD>(VideoPipeBytes))) {
        return nullptr;
    }
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    const BOOL created = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &started);
    CloseHandle(readEnd);
    if (!created) {
        CloseHandle(writeEnd);
        return nullptr;
    }
    CloseHandle(started.hThread);
    return new VideoPipe{started.hProcess, writeEnd};
}

bool writeVideoFrame(VideoPipe& video, const std::uint8_t* pixels, std::size_t size)
{
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
        if (!WriteFile(video.input, pixels, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        pixels += written;
        size -= written;
    }
    return true;
}

void abandonVideo(VideoPipe& video)
{
    TerminateProcess(video.process, 1);
}

EncoderEnd finishVideo(VideoPipe* video)
{
    if (video == nullptr) {
        return EncoderEnd{};
    }
    CloseHandle(video->input);
    DWORD status = 0;
    const bool reported = WaitForSingleObject(video->process, INFINITE) == WAIT_OBJECT_0 &&
                          GetExitCodeProcess(video->process, &status) != 0;
    CloseHandle(video->process);
    delete video;
    return EncoderEnd{reported, true, static_cast<int>(status)};
}
