// Counts the pointer events the X server takes in while a window lives: a
// test that sends input to a live demo learns how much of it arrived, not only
// how much it tried to send. It counts XInput 2 raw events on the root window,
// which the server reports to every client that asks, whichever window the
// events then go to and whoever grabs the pointer (the fullscreen demo holds
// it). A warp of the pointer (xdotool's absolute mousemove) is no input and is
// not counted; relative moves (mousemove_relative) are.
// Prints "listening" once the count has begun; when the window is gone (or
// SECONDS have passed), "presses P releases R motions M".
// Usage: count_pointer WINDOW_ID SECONDS
// Exit status: 0 once the window went away, 1 when SECONDS passed first, 2 on
// bad arguments or no XInput 2.2.

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// Raw events reach clients whatever grab is active from this version on.
constexpr int XiMajor = 2;
constexpr int XiMinor = 2;

int windowGone = 0;   // set by the error handler when the window was destroyed before we looked

int noteError(Display*, XErrorEvent* error)
{
    windowGone = error->error_code == BadWindow;
    return 0;
}

struct Counts {
    long presses = 0;
    long releases = 0;
    long motions = 0;
};

void selectRawPointerEvents(Display* display)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
}

// Takes one event; true when it says the window is gone.
bool take(Display* display, int xiOpcode, Window window, Counts& counts)
{
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == DestroyNotify) {
        return event.xdestroywindow.window == window;
    }
    XGenericEventCookie& cookie = event.xcookie;
    if (event.type == GenericEvent && cookie.extension == xiOpcode && XGetEventData(display, &cookie)) {
        counts.presses += cookie.evtype == XI_RawButtonPress;
        counts.releases += cookie.evtype == XI_RawButtonRelease;
        counts.motions += cookie.evtype == XI_RawMotion;
        XFreeEventData(display, &cookie);
    }
    return false;
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: count_pointer WINDOW_ID SECONDS\n", stderr);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::strtod(argv[2], nullptr);
    Display* display = XOpenDisplay(nullptr);
    int xiOpcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    int major = XiMajor;
    int minor = XiMinor;
    if (display == nullptr || window == 0 ||
        !XQueryExtension(display, "XInputExtension", &xiOpcode, &firstEvent, &firstError) ||
        XIQueryVersion(display, &major, &minor) != Success || major * 100 + minor < XiMajor * 100 + XiMinor) {
        std::fputs("count_pointer: no display, no window or no XInput 2.2\n", stderr);
        return 2;
    }
    XSetErrorHandler(noteError);
    XSelectInput(display, window, StructureNotifyMask);
    selectRawPointerEvents(display);
    XSync(display, False);
    std::puts("listening");
    std::fflush(stdout);

    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Counts counts;
    bool gone = windowGone != 0;
    while (!gone && Clock::now() < deadline) {
        while (!gone && XPending(display) > 0) {
            gone = take(display, xiOpcode, window, counts);
        }
        if (gone) {
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left > 0 ? left : 0));
    }
    std::printf("presses %ld releases %ld motions %ld\n", counts.presses, counts.releases, counts.motions);
    XCloseDisplay(display);
    return gone ? 0 : 1;
}
