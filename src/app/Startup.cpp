#include "app/Startup.h"

#include "Assets.h"

#if defined(__unix__) && !defined(__APPLE__)
#include <X11/Xlib.h>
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
