#include "capture/OfflineDemo.h"

#include "Assets.h"
#include "effects/LogicalView.h"

OfflineStart startOfflineDemo(OfflineDemo& demo, bool logicalSize, bool batched)
{
    const unsigned width = logicalSize ? static_cast<unsigned>(LogicalWidth) : WindowWidth;
    const unsigned height = logicalSize ? static_cast<unsigned>(LogicalHeight) : WindowHeight;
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
