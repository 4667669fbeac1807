#include "app/lifecycle.h"

#include "app/window.h"
#include "demo/timeline.h"
#include "engine/gl.h"
#include "engine/state.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"
#include "show/music.h"
#include "show/registry.h"

int loadingDone = 0;
int appStartRow = 0;
int appStartPauseMs = 2000;

void appStart() {
    vornInit();
    timelineLoad();
    vornResetState(&vornBlack);
    vornSwapBuffers();
    platformSleep(appStartPauseMs);
    loadingDone++;
    vornResetState(&vornBlack);
    musicStart();
    if (appStartRow > 0) musicSeek(musicStream, appStartRow);
}

void appFrame() {
    timelineFrame();
    glFinish();
    BASS_Update(0);
    vornSwapBuffers();
}

void appShutdown() {
    musicFree();
    vornCloseWindow();
}

void vornRunLoop(void (*frame)()) {
    PlatformMessage msg;
    while (!quitRequested) {
        if (platformPeekMessage(&msg)) {
            if (msg.message == WM_QUIT) quitRequested++;
            platformDispatchMessage(&msg);
            transportKeys();
        } else {
            frame();
        }
    }
}

int vornRun() {
    appStart();
    if (!quitRequested) vornRunLoop(appFrame);
    appShutdown();
    return 0;
}
