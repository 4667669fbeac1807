#include "app/lifecycle.h"

#include "app/window.h"
#include "engine/gl.h"
#include "engine/state.h"
#include "platform/platform.h"

int quitRequested = 0;
int loadingDone = 0;
AppHooks appHooks = {};

static int startupPauseMs = 2000;

void appStart() {
    vornInit();
    if (appHooks.load) appHooks.load();
    vornResetState(&vornBlack);
    vornSwapBuffers();
    platformSleep(startupPauseMs);
    loadingDone++;
    vornResetState(&vornBlack);
    if (appHooks.start) appHooks.start();
}

void appFrame() {
    if (appHooks.frame) {
        appHooks.frame();
    } else {
        vornResetState(&vornBlack);
    }
    glFinish();
    if (appHooks.update) appHooks.update();
    vornSwapBuffers();
}

void appShutdown() {
    if (appHooks.shutdown) appHooks.shutdown();
    vornCloseWindow();
}

void vornRunLoop(void (*frame)()) {
    PlatformMessage msg;
    while (!quitRequested) {
        if (platformPeekMessage(&msg)) {
            if (msg.message == WM_QUIT) quitRequested++;
            platformDispatchMessage(&msg);
            if (appHooks.afterMessage) appHooks.afterMessage();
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
