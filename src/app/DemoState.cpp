#include "app/DemoState.h"

void updateCues(DemoState& state, MusicPosition position)
{
    state.musicPosition = position;
    // Each flag on its own: a frame that jumps past both orders raises both.
    state.mainSceneStarted = state.mainSceneStarted || isMainSceneCue(position);
    state.scrollerStarted = state.scrollerStarted || isScrollerCue(position);
    state.finaleRunning = isFinaleOrder(position);
    // The close cue is only ever tested in a finale frame.
    state.closeCue = state.finaleRunning && isCloseCue(position);
}

void advanceFrameCounters(DemoState& state)
{
    state.frameCounter += 1;
    state.rotationAngle += RotationStep;
}
