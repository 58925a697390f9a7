// The demo: start-up, the frame loop, shutdown.

#include "Assets.h"
#include "app/DemoState.h"
#include "app/Events.h"
#include "app/Frame.h"
#include "app/Startup.h"
#include "effects/LogicalView.h"
#include "music/Bass.h"
#include "music/MusicPosition.h"
#include "music/Timing.h"

#include <SFML/Graphics.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <locale>

int main()
{
    // --- Start-up ------------------------------------------------------------
    DisplayHold display;
    if (!holdDisplay(display)) {
        std::fputs("demo: no display could be opened\n", stderr);
        return ExitStartupFailure;
    }
    const unsigned int bitsPerPixel = sf::VideoMode::getDesktopMode().bitsPerPixel;
    sf::RenderWindow window(sf::VideoMode(WindowWidth, WindowHeight, bitsPerPixel),
                            sf::String(WindowTitle, std::locale()), sf::Style::Fullscreen,
                            sf::ContextSettings());
    window.setMouseCursorVisible(false);
    window.setFramerateLimit(FramesPerSecond);
    window.setView(makeLogicalView());

    EmbeddedResources resources;
    if (loadEmbeddedResources(resources) != LoadResult::Loaded) {
        return ExitStartupFailure;
    }
    Scene scene = createScene(resources);
    prepareCloudBatch(scene.cloud, window);

    // Last, so that playback begins right before the first frame.
    BASS_Init(DefaultAudioDevice, OutputRate, 0, nullptr, nullptr);
    const MusicHandle musicHandle =
        BASS_MusicLoad(1, ModuleData.data, 0, static_cast<std::uint32_t>(ModuleData.size), 0, 0);
    BASS_ChannelPlay(musicHandle, 1);

    DemoState state;
#ifdef DEMO_FRAME_REPORT
    // Test builds only: the frame rate the loop kept, reported at the end.
    const sf::Clock loopClock;
#endif

    // --- Frame loop ----------------------------------------------------------
    while (window.isOpen()) {
        handleEvents(window, state);
        // Escape or a close request: nothing more is drawn into the window.
        if (!window.isOpen()) {
            break;
        }
#ifdef DEMO_SYNC_PROBE
        // The sync probe's build only: when the main scene's first frame read
        // its music position, on the steady clock (tools/measure-sync.sh).
        const bool mainSceneBefore = state.mainSceneStarted;
        const std::chrono::duration<double> readAt = std::chrono::steady_clock::now().time_since_epoch();
#endif
        drawFrame(window, state, scene,
                  static_cast<MusicPosition>(BASS_ChannelGetPosition(musicHandle, BASS_POS_MUSIC_ORDER)));
#ifdef DEMO_SYNC_PROBE
        if (!mainSceneBefore && state.mainSceneStarted) {
            std::fprintf(stderr, "cue read %.6f\n", readAt.count());
        }
#endif
        // The close cue's frame is drawn but never shown.
        if (state.closeCue) {
            window.close();
        } else {
            window.display();
            musicFrameShown();
        }
        advanceFrameCounters(state);
    }

    // --- Shutdown: the music first, then the locals in reverse order ---------
#ifdef DEMO_FRAME_REPORT
    const float loopSeconds = loopClock.getElapsedTime().asSeconds();
    const bool followedOutput = positionFollowsOutput();
    const double frameLead = frameLeadSeconds();
#endif
    BASS_Free();
#ifdef DEMO_FRAME_REPORT
    std::fprintf(stderr, "frames %llu in %.3f s; music position from the %s; last position %u/%u; aimed %.1f ms ahead\n",
                 static_cast<unsigned long long>(state.frameCounter - 1), loopSeconds,
                 followedOutput ? "sound output" : "steady clock", unsigned{musicOrder(state.musicPosition)},
                 unsigned{musicRow(state.musicPosition)}, frameLead * 1000.0);
#endif
    return 0;
}
