#pragma once

// The sound output through the Windows audio engine (WASAPI), shared mode,
// event-driven: its record, shared by its two halves, the stream's own thread
// (AudioOutputWasapi.cpp) and the main thread's calls (WasapiControl.cpp),
// which mirror AudioOutput.h's. The engine's clock counts the frames that
// have reached the speakers, so its count needs no latency subtracted.
//
// The stream's interfaces are made, used and released on its own thread,
// which joins the multithreaded apartment for its lifetime: the main thread
// only reads the position that thread last took from the engine's clock.

#include "music/AudioOutput.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>

// The engine's clock as last read: the frame then reaching the speakers and
// the moment it did, on the performance counter.
struct ClockStamp {
    bool valid = false;             // false until the stream has been read once
    AudioFrames played = 0;         // frames the speakers had played
    std::int64_t moment = 0;        // when, in 100 ns units of the performance counter
    // How far the count may be moved on from `played` as time passes: the
    // frames written then and not yet played, while the clock runs; none
    // once it stood still since the reading before (not started yet, a
    // device that stopped, the song played out).
    AudioFrames reach = 0;
};

// What the engine made of the stream, for the test builds' report.
struct StreamFacts {
    std::uint32_t mixRate = 0;          // the engine's mix format
    std::uint16_t mixBits = 0;
    std::uint16_t mixChannels = 0;
    std::uint32_t bufferFrames = 0;     // the stream's buffer, in its own frames
    double streamLatencyMs = 0;         // IAudioClient::GetStreamLatency
    double periodMs = 0;                // the engine's default period
};

// One stream on the default render endpoint. Allocated by startWasapi; freed by
// closeWasapi once its thread has released the engine, or never, when that
// thread is stuck in a call that does not return (the process then ends
// without waiting on it).
struct WasapiOutput {
    ModuleFeed* feed = nullptr;
    std::int32_t rate = 0;                  // sample frames per second, ours
    HANDLE wake = nullptr;                  // set by the engine each period, and by closeWasapi
    std::atomic<bool> stopping{false};
    std::promise<bool> opened;              // the thread's answer: playing, or not
    std::promise<void> released;            // set once every interface is released
    std::thread stream;

    std::mutex stampLock;
    ClockStamp stamp;                       // under stampLock

    // Written by the stream's thread before it answers `opened`.
    StreamFacts facts;
    std::string failure;                    // the call that failed and its HRESULT, when not playing
};

// True when COM starts and the system has a default render endpoint.
bool wasapiEndpointAvailable();

// Starts the stream's thread, which opens a stream of `feed` at `rate` on the
// default endpoint and plays it. The record is returned at once; a stream
// that did not start is closed like one that did.
WasapiOutput* startWasapi(ModuleFeed& feed, std::int32_t rate);

// Waits, a few seconds at most, for the stream's thread to tell whether the
// stream plays. When it does not, `failure` says why.
bool wasapiPlaying(WasapiOutput& output, std::string& failure);

// The frames the speakers have played by now: the engine's clock as last
// read, moved on by the time since while the clock runs, no further than
// what was written.
DeviceCount readWasapiCount(WasapiOutput& output);

// Stops the stream and releases the engine, waiting a second at most. False
// when its thread did not finish (a call into a dead device that does not
// return): the process must then end without the system's shutdown of the
// sound drivers.
bool closeWasapi(WasapiOutput* output);

// Runs the stream: the body of the stream's thread (AudioOutputWasapi.cpp).
void runWasapiStream(WasapiOutput& output);
