#include "capture/Interruption.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

constexpr int InterruptedStatus = 128;   // a shell's status for a program ended by signal n is this + n

// The video's sound and the video until it is whole.
constexpr std::size_t TemporaryFiles = 2;
// Bytes with the closing zero; a longer name is only removed on the first signal.
constexpr std::size_t LongestName = 4096;

const int CaughtSignals[] = {SIGINT, SIGTERM,
#if defined(SIGHUP)
                             SIGHUP
#endif
};

// A signal handler can reach only what lives outside any function. A name is
// written in full before the count takes it in, and never changed after.
char temporaryFiles[TemporaryFiles][LongestName];
volatile std::sig_atomic_t temporaryCount = 0;
volatile std::sig_atomic_t caught = 0;

void onInterruption(int signal)
{
    if (caught == 0) {
        caught = signal;
#if defined(_WIN32)
        // Windows puts back the default before calling a handler.
        std::signal(signal, onInterruption);
#endif
        return;
    }
    for (std::sig_atomic_t i = 0; i < temporaryCount; ++i) {
#if defined(_WIN32)
        std::remove(temporaryFiles[i]);   // Windows calls the handler on a thread of its own
#else
        unlink(temporaryFiles[i]);        // async-signal-safe, where std::remove need not be
#endif
    }
    endByInterruption(signal);
}

}

void catchInterruptions()
{
    for (const int signal : CaughtSignals) {
        if (std::signal(signal, onInterruption) == SIG_IGN) {
            std::signal(signal, SIG_IGN);
        }
    }
}

int interruption()
{
    return caught;
}

void removeIfInterruptedTwice(const std::string& path)
{
    if (temporaryCount >= static_cast<std::sig_atomic_t>(TemporaryFiles) || path.size() >= LongestName) {
        return;
    }
    std::memcpy(temporaryFiles[temporaryCount], path.c_str(), path.size() + 1);
    // The name is whole before a handler can see the count that covers it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    temporaryCount = temporaryCount + 1;
}

void endByInterruption(int signal)
{
    std::signal(signal, SIG_DFL);
#if !defined(_WIN32)
    // Inside its handler the signal is blocked: it must reach the program now.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
#endif
    std::raise(signal);
    std::_Exit(InterruptedStatus + signal);
}
