#include "app/Startup.h"

#include <SFML/Graphics/Rect.hpp>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__unix__) && !defined(__APPLE__)
#include <X11/Xlib.h>
#endif

sf::View makeLogicalView()
{
    sf::View view;
    view.reset(sf::FloatRect(0.0f, 0.0f, LogicalWidth, LogicalHeight));
    view.setViewport(sf::FloatRect(0.125f, 0.0f, 0.75f, 1.0f));
    return view;
}

bool displayAvailable()
{
#if defined(__unix__) && !defined(__APPLE__)
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
#endif
    return true;
}

void hideConsole()
{
#if defined(_WIN32)
    ShowWindow(GetConsoleWindow(), SW_HIDE);
#endif
}
