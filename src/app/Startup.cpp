#include "app/Startup.h"

#include "Assets.h"

#if defined(__unix__) && !defined(__APPLE__)
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// A bare X server that has just lost its last client resets, and a connection
// it accepted in that moment is closed at once. The reset takes milliseconds,
// even on a loaded machine, so a few tries a tenth of a second apart see the
// server back; a display that is truly absent is reported 0.4 s later.
constexpr int DisplayOpenAttempts = 5;
constexpr std::chrono::milliseconds DisplayRetryPause(100);

}
#endif

LoadResult loadEmbeddedResources(EmbeddedResources& resources)
{
    if (!resources.font.loadFromMemory(FontData.data, FontData.size)) {
        return LoadResult::FontFailed;
    }
    if (!resources.logoTexture.loadFromMemory(LogoImage.data, LogoImage.size, sf::IntRect())) {
        return LoadResult::LogoFailed;
    }
    resources.waveShader.loadFromMemory(WaveVertexShader, sf::Shader::Vertex);
    return LoadResult::Loaded;
}

bool holdDisplay(DisplayHold& hold)
{
#if defined(__unix__) && !defined(__APPLE__)
    // With no display named there is nothing to wait for.
    const bool displayNamed = XDisplayName(nullptr)[0] != '\0';
    const int attempts = displayNamed ? DisplayOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts && hold.connection == nullptr; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(DisplayRetryPause);
        }
        hold.connection = XOpenDisplay(nullptr);
    }
    hold.available = hold.connection != nullptr;
#else
    hold.available = true;
#endif
    return hold.available;
}

DisplayHold::~DisplayHold()
{
#if defined(__unix__) && !defined(__APPLE__)
    if (connection != nullptr) {
        XCloseDisplay(static_cast<Display*>(connection));
    }
#endif
}
