// Waits until a window has been drawn into a number of times from now on, as
// the X server's Damage extension reports it: a test that has just sent input
// knows, once a live demo has shown two more frames, that its frame loop has
// read that input. Each report is one or more drawing requests since the last,
// so a count of reports is at least half the count of frames shown; ask for
// twice the frames you need.
// Usage: wait_frames WINDOW_ID REPORTS SECONDS
// Exit status: 0 once REPORTS drawings were seen, 1 when SECONDS passed first
// or the window went away, 2 on bad arguments or no Damage extension.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

int windowGone = 0;   // set by the error handler when the window is destroyed

int noteError(Display*, XErrorEvent* error)
{
    windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: wait_frames WINDOW_ID REPORTS SECONDS\n", stderr);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const long wanted = std::strtol(argv[2], nullptr, 10);
    const double seconds = std::strtod(argv[3], nullptr);
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0;
    int errorBase = 0;
    if (display == nullptr || window == 0 || wanted <= 0 || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
        std::fputs("wait_frames: no display, no window or no Damage extension\n", stderr);
        return 2;
    }
    XSetErrorHandler(noteError);
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    long seen = 0;
    while (seen < wanted && !windowGone && Clock::now() < deadline) {
        while (XPending(display) > 0 && seen < wanted) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) {
                ++seen;
                // Back to empty, so that the next drawing reports again.
                XDamageSubtract(display, damage, None, None);
                XFlush(display);
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left > 0 ? left : 0));
    }
    XCloseDisplay(display);
    return seen >= wanted ? 0 : 1;
}
