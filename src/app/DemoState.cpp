#include "app/DemoState.h"

void updateCues(DemoState& state, MusicPosition position)
{
    state.musicPosition = position;
    if (isMainSceneCue(position)) {
        state.mainSceneStarted = true;
    } else if (isScrollerCue(position)) {
        state.scrollerStarted = true;
    }
    state.finaleRunning = isFinaleOrder(position);
    // The close cue is only ever tested in a finale frame.
    state.closeCue = state.finaleRunning && isCloseCue(position);
}

void advanceFrameCounters(DemoState& state)
{
    state.frameCounter += 1;
    state.rotationAngle += RotationStep;
}
