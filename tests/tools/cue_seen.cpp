// Tells when a live demo's main scene first reaches the screen: watches the
// window's drawings through the X server's Damage extension and, after each
// one, reads back the middle of the window. Before the main scene everything
// there is grey (white stars, white title); its first frame brings the
// coloured stars and cloud dots, thousands of pixels of them.
// Prints, on the steady clock (CLOCK_MONOTONIC, which other tools can read
// too), the moment the drawing that showed the cue was reported:
//   seen SECONDS UNCERTAINTY_SECONDS GAP_SECONDS
// UNCERTAINTY is 0 unless later drawings were reported while the picture was
// read back; the picture may then be one of those, up to that much later.
// GAP is the time since the drawing before: a frame's time, unless the
// machine held the demo up.
// Usage: cue_seen WINDOW_ID SECONDS
// Exit status: 0 once seen, 1 when SECONDS passed first or the window went
// away, 2 on bad arguments or no Damage extension.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// The part of the window read back: the middle half of its width and the
// middle 4/9 of its height, 960 × 480 pixels of a 1920 × 1080 window, where
// the first main-scene frame has about 2500 coloured pixels and no earlier
// frame has any.
constexpr int RegionWidthDivisor = 2;
constexpr int RegionHeightNumerator = 4;
constexpr int RegionHeightDenominator = 9;
// A pixel is coloured when two of its channels differ by more than this; the
// anti-aliased edges of white text and stars differ by a level or two.
constexpr int ColourDifference = 12;
constexpr long CuePixels = 200;
constexpr unsigned long ChannelMask = 0xFF;
constexpr int GreenShift = 8;
constexpr int RedShift = 16;
constexpr int DirectBitsPerPixel = 32;
constexpr int DirectBytesPerPixel = 4;
constexpr int SharedMemoryMode = 0600;

int windowGone = 0;   // set by the error handler when the window is destroyed

int noteError(Display*, XErrorEvent* error)
{
    windowGone = error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch;
    return 0;
}

double seconds(Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

int channelGap(int a, int b)
{
    return a > b ? a - b : b - a;
}

// The part of the window read back after each drawing: through shared
// memory where the server offers it, since 1.8 MB a frame through the socket
// cost the demo, which shares the processors, a fifth of a core.
struct ReadBack {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    XImage* shared = nullptr;   // null: each read-back is a plain XGetImage
    XShmSegmentInfo segment{};
};

bool openReadBack(Display* display, Window window, ReadBack& readBack)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    readBack.width = attributes.width / RegionWidthDivisor;
    readBack.height = attributes.height * RegionHeightNumerator / RegionHeightDenominator;
    readBack.x = (attributes.width - readBack.width) / 2;
    readBack.y = (attributes.height - readBack.height) / 2;
    if (XShmQueryExtension(display) == False) {
        return true;
    }
    XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                    nullptr, &readBack.segment, static_cast<unsigned>(readBack.width),
                                    static_cast<unsigned>(readBack.height));
    if (image == nullptr) {
        return true;
    }
    readBack.segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * readBack.height,
                                    IPC_CREAT | SharedMemoryMode);
    readBack.segment.shmaddr = image->data = static_cast<char*>(shmat(readBack.segment.shmid, nullptr, 0));
    readBack.segment.readOnly = False;
    const bool attached = readBack.segment.shmaddr != reinterpret_cast<char*>(-1) &&
                          XShmAttach(display, &readBack.segment) == True;
    XSync(display, False);
    // Marked for removal now: it goes once both ends have let go of it.
    shmctl(readBack.segment.shmid, IPC_RMID, nullptr);
    if (attached) {
        readBack.shared = image;
    } else {
        image->data = nullptr;
        XDestroyImage(image);
    }
    return true;
}

long colouredPixels(Display* display, Window window, const ReadBack& readBack)
{
    XImage* image = readBack.shared;
    if (image != nullptr) {
        if (XShmGetImage(display, window, image, readBack.x, readBack.y, AllPlanes) == False) {
            return -1;
        }
    } else {
        image = XGetImage(display, window, readBack.x, readBack.y, static_cast<unsigned>(readBack.width),
                          static_cast<unsigned>(readBack.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return -1;
        }
    }
    // Read straight from the image's rows where it is the usual 32 bits a
    // pixel, little-endian.
    const bool direct = image->bits_per_pixel == DirectBitsPerPixel && image->byte_order == LSBFirst;
    long coloured = 0;
    for (int y = 0; y < readBack.height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < readBack.width; ++x) {
            unsigned long pixel = 0;
            if (direct) {
                const unsigned char* bytes = row + x * DirectBytesPerPixel;
                pixel = bytes[0] | bytes[1] << GreenShift | static_cast<unsigned long>(bytes[2]) << RedShift;
            } else {
                pixel = XGetPixel(image, x, y);
            }
            const int r = static_cast<int>((pixel >> RedShift) & ChannelMask);
            const int g = static_cast<int>((pixel >> GreenShift) & ChannelMask);
            const int b = static_cast<int>(pixel & ChannelMask);
            coloured += channelGap(r, g) > ColourDifference || channelGap(g, b) > ColourDifference ? 1 : 0;
        }
    }
    if (image != readBack.shared) {
        XDestroyImage(image);
    }
    return coloured;
}

void closeReadBack(Display* display, ReadBack& readBack)
{
    if (readBack.shared != nullptr) {
        XShmDetach(display, &readBack.segment);
        shmdt(readBack.segment.shmaddr);
        readBack.shared->data = nullptr;
        XDestroyImage(readBack.shared);
        readBack.shared = nullptr;
    }
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: cue_seen WINDOW_ID SECONDS\n", stderr);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double limit = std::strtod(argv[2], nullptr);
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0;
    int errorBase = 0;
    if (display == nullptr || window == 0 || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
        std::fputs("cue_seen: no display, no window or no Damage extension\n", stderr);
        return 2;
    }
    XSetErrorHandler(noteError);
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    ReadBack readBack;
    if (!openReadBack(display, window, readBack)) {
        std::fputs("cue_seen: the window went away\n", stderr);
        return 1;
    }
    XSync(display, False);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));
    Clock::time_point previous{};
    while (!windowGone && Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Events read along with a reply wait in Xlib's queue, unseen by poll.
        if (XEventsQueued(display, QueuedAlready) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left > 0 ? left : 0));
        }
        // The moment the newest drawing was reported; older ones in the same
        // read showed older pictures.
        Clock::time_point reported{};
        bool drawn = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) {
                reported = Clock::now();
                drawn = true;
            }
        }
        if (!drawn) {
            continue;
        }
        XDamageSubtract(display, damage, None, None);
        const long coloured = colouredPixels(display, window, readBack);
        // Drawings reported before the read-back's reply may be what it read.
        Clock::time_point latest = reported;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) {
                latest = Clock::now();
            }
        }
        if (coloured >= CuePixels) {
            std::printf("seen %.6f %.6f %.6f\n", seconds(reported), seconds(latest) - seconds(reported),
                        seconds(reported) - seconds(previous));
            closeReadBack(display, readBack);
            XCloseDisplay(display);
            return 0;
        }
        if (latest != reported) {
            XDamageSubtract(display, damage, None, None);
            XFlush(display);
        }
        previous = latest;
    }
    closeReadBack(display, readBack);
    XCloseDisplay(display);
    return 1;
}
