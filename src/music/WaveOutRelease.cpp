// The waveOut output's end: the device released and the record freed, on a
// thread of their own and within a bounded wait, or, for a device that
// stopped answering, left open until the process ends.

#include "music/WaveOut.h"

#include <chrono>
#include <future>

namespace {

// 1 ms steps a driver is given to hand every buffer back after a reset.
constexpr int ReturnWaitSteps = 500;
// Longest closeWaveOut waits for the release: a sound system that stopped
// answering (a frozen sound server under Wine) can block it for good; it then
// finishes, and frees everything, on its own thread if the system answers.
constexpr std::chrono::milliseconds CloseWait{1000};
// A device that has held a queued buffer this long without handing any back
// has stopped (a headset unplugged, a sound server frozen): resetting it would
// block inside the driver. Such a device is left as it is.
constexpr ULONGLONG StalledDeviceMs = 1000;

// Waits, bounded, for the driver to mark every queued buffer done; true when
// it has.
bool allBuffersReturned(const WaveOutput& output)
{
    for (int step = 0; step < ReturnWaitSteps; ++step) {
        bool returned = true;
        for (std::size_t index = 0; index < WaveOutBufferCount; ++index) {
            returned = returned && (!output.queued[index] || waveOutBufferDone(output.headers[index]));
        }
        if (returned) {
            return true;
        }
        Sleep(1);
    }
    return false;
}

// Gives the buffers back to the system and closes the device. False when the
// driver kept a buffer: then neither the buffers nor the device may be freed.
bool releaseDevice(WaveOutput& output)
{
    waveOutReset(output.device);
    if (!allBuffersReturned(output)) {
        return false;
    }
    for (WAVEHDR& header : output.headers) {
        if (waveOutUnprepareHeader(output.device, &header, sizeof header) != MMSYSERR_NOERROR) {
            return false;
        }
    }
    return waveOutClose(output.device) == MMSYSERR_NOERROR;
}

// True when the device holds a buffer and has handed none back for a while.
bool deviceStalled(const WaveOutput& output)
{
    bool holding = false;
    for (std::size_t index = 0; index < WaveOutBufferCount; ++index) {
        holding = holding || (output.queued[index] && !waveOutBufferDone(output.headers[index]));
    }
    return holding && GetTickCount64() - output.lastReturnMs.load() > StalledDeviceMs;
}

// Releases the device and frees the record, then tells closeWaveOut
// whether it did; a stalled device is left open, with its buffers, which the
// driver may still own.
void releaseAndFree(WaveOutput* output, std::promise<bool> released)
{
    output->feeder.join();
    if (deviceStalled(*output)) {
        released.set_value(false);
        return;
    }
    const bool closed = releaseDevice(*output);
    if (closed) {
        CloseHandle(output->bufferDone);
        delete output;
    }
    // Otherwise the driver still owns buffers inside the record, and freeing
    // it would let the driver write into freed memory: only a broken driver
    // does this, at most once, at the end of the program.
    released.set_value(closed);
}

}

void discardOutput(WaveOutput* output, std::size_t prepared)
{
    for (std::size_t index = 0; index < prepared; ++index) {
        waveOutUnprepareHeader(output->device, &output->headers[index], sizeof(WAVEHDR));
    }
    if (output->device != nullptr) {
        waveOutClose(output->device);
    }
    if (output->bufferDone != nullptr) {
        CloseHandle(output->bufferDone);
    }
    delete output;
}

bool closeWaveOut(WaveOutput* output)
{
    if (output == nullptr) {
        return true;
    }
    output->stopping.store(true);
    SetEvent(output->bufferDone);
    // From here on the record belongs to the releasing thread, which frees it.
    std::promise<bool> released;
    std::future<bool> done = released.get_future();
    std::thread releasing(releaseAndFree, output, std::move(released));
    if (done.wait_for(CloseWait) != std::future_status::ready) {
        releasing.detach();
        return false;
    }
    // Joined, not left to end by itself: under Wine a thread still ending
    // when the process is terminated crashes the termination.
    releasing.join();
    return done.get();
}
