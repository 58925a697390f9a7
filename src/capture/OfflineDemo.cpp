#include "capture/OfflineDemo.h"

#include "Assets.h"
#include "effects/LogicalView.h"

#include <SFML/OpenGL.hpp>

namespace {

// More than the error flags an OpenGL context keeps (one per kind of error).
constexpr int ErrorFlagsCleared = 16;

}

OfflineStart startOfflineDemo(OfflineDemo& demo, bool logicalSize, bool batched, sf::Vector2u windowSize)
{
    const unsigned width = logicalSize ? static_cast<unsigned>(LogicalWidth) : windowSize.x;
    const unsigned height = logicalSize ? static_cast<unsigned>(LogicalHeight) : windowSize.y;
    if (!demo.target.create(width, height)) {
        return OfflineStart::NoTexture;
    }
    if (!logicalSize) {
        demo.target.setView(makeLogicalView());
    }
    switch (loadEmbeddedResources(demo.resources)) {
    case LoadResult::FontFailed: return OfflineStart::FontFailed;
    case LoadResult::LogoFailed: return OfflineStart::LogoFailed;
    case LoadResult::Loaded: break;
    }
    demo.scene = createScene(demo.resources);
    if (batched) {
        prepareCloudBatch(demo.scene.cloud, demo.target);
    }
    openOfflineClock(demo.clock, ModuleData.data, ModuleData.size);
    demo.state = DemoState{};
    demo.frame = 0;
    return OfflineStart::Ready;
}

void drawNextPicture(OfflineDemo& demo)
{
    if (demo.frame > 0) {
        advanceFrameCounters(demo.state);
    }
    demo.frame += 1;
    drawFrame(demo.target, demo.state, demo.scene, pictureMusicPosition(demo.clock, demo.frame));
    demo.target.display();
}

bool readBackPicture(OfflineDemo& demo, std::uint8_t* rgba)
{
    const sf::Vector2u size = demo.target.getSize();
    // Active, the render texture's frame buffer is the one read from.
    if (!demo.target.setActive(true)) {
        return false;
    }
    // An error the drawing left is not the read-back's. Each call clears one
    // of the few flags a context keeps.
    for (int flag = 0; flag < ErrorFlagsCleared && glGetError() != GL_NO_ERROR; ++flag) {
    }
    glReadPixels(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}
