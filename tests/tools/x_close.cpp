// Asks a top-level window, found by its title, to close the way a window
// manager does: a WM_DELETE_WINDOW client message.
// Usage: x_close TITLE     exit status 0 when the message was sent.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

// True when the window's WM_NAME contains the title anywhere, so part of a longer title also
// matches; a window without WM_NAME never matches.
bool hasTitle(Display* display, Window window, const char* title)
{
    XTextProperty property;
    if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) {
        return false;
    }
    const bool match = std::strstr(reinterpret_cast<const char*>(property.value), title) != nullptr;
    XFree(property.value);
    return match;
}

// Searches depth first: each child is tested before its own children, in the order XQueryTree
// lists them, and the first match wins. Returns 0 when nothing matches or the tree cannot be read.
Window findWindow(Display* display, Window root, const char* title)
{
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = hasTitle(display, children[i], title) ? children[i] : findWindow(display, children[i], title);
    }
    // The child list is freed on every path after a successful query, including after a match.
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: x_close TITLE\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("x_close: no display\n", stderr);
        return 2;
    }
    const Window window = findWindow(display, DefaultRootWindow(display), argv[1]);
    if (window == 0) {
        std::fprintf(stderr, "x_close: no window titled '%s'\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // This is the ICCCM form: message type WM_PROTOCOLS, the protocol atom in the first long and a
    // timestamp in the second.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
