// Starts a program and reports how long it takes until its first frame is on
// the screen: the moment the view's blue border shows at the left edge of the
// middle three quarters of a 1920 x 1080 screen. Ends the program afterwards.
// Usage: first_frame PROGRAM      prints "first frame after N ms"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int ProbeX = 245;    // inside the border's 14-pixel band at scale 1.8
constexpr int ProbeY = 540;
constexpr unsigned long BorderRgb = 0x0096FF;
constexpr int GiveUpMs = 10000;

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: first_frame PROGRAM\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("first_frame: no display\n", stderr);
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    long elapsedMs = -1;
    for (;;) {
        const long now = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start).count());
        XImage* image = XGetImage(display, root, ProbeX, ProbeY, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = image != nullptr ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image != nullptr) {
            XDestroyImage(image);
        }
        if (pixel == BorderRgb) {
            elapsedMs = now;
            break;
        }
        if (now > GiveUpMs || waitpid(child, nullptr, WNOHANG) == child) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (elapsedMs < 0) {
        std::puts("first_frame: no frame was shown");
        return 1;
    }
    std::printf("first frame after %ld ms\n", elapsedMs);
    return 0;
}
