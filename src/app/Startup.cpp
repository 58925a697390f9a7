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

bool holdDisplay(DisplayHold& hold)
{
#if defined(__unix__) && !defined(__APPLE__)
    hold.connection = XOpenDisplay(nullptr);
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
