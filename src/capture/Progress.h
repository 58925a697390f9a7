#pragma once

// The capture's progress on stderr: on a terminal a bar with the frames done,
// the frame rate of the last ten seconds and the time left; piped, a line at
// every tenth.

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

using ProgressClock = std::chrono::steady_clock;

// Counts every simulated picture, written or not: those set the pace. With
// --video a picture counts once ffmpeg has taken it, so that the rate is the
// encoder's where the encoder is the slower, as at 3840 x 2160.
struct Progress {
    bool terminal = false;
    std::uint64_t total = 0;
    std::uint64_t done = 0;
    int lastTenth = 0;
    ProgressClock::time_point start = ProgressClock::now();
    ProgressClock::time_point lastDrawn;
    std::deque<std::pair<ProgressClock::time_point, std::uint64_t>> recent;   // (when, done), over the rate's window
};

bool stderrIsTerminal();

void showProgress(Progress& progress);

// Ends the terminal's bar once every picture is out. The encoder may still be
// at work on its last pictures, and with `encoding` that wait is shown.
void endProgress(const Progress& progress, bool encoding);

// The whole run's time, after the encoder's last word.
void reportTotal(const Progress& progress, bool encoding);
