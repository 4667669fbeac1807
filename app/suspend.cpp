#include "app/suspend.h"

#include "app/startup.h"
#include "app/state.h"
#include "base/random.h"
#include "demo/timeline.h"
#include "engine/profile.h"
#include "show/music.h"

// Sets or clears one hold; the music pauses when the first hold begins and plays again when
// the last one ends, if it played before.
static void hold(int bit, int on) {
    int before = appState.held;
    appState.held = on ? before | bit : before & ~bit;
    if (!musicStream || !appState.loadingDone) return;  // appSuspendStarted decides
    if (!before && appState.held) {
        appState.resumeWhenFree = musicIsPlaying(musicStream);
        if (appState.resumeWhenFree) musicPause(musicStream, 1);
    } else if (before && !appState.held) {
        if (appState.resumeWhenFree && !musicIsPlaying(musicStream)) musicPause(musicStream, 0);
        appState.resumeWhenFree = 0;
    }
}

void appSuspendMessage(const PlatformMessage* msg) {
    if (msg->message == WM_VORN_HIDDEN) {
        hold(APP_HELD_HIDDEN, msg->wParam != 0);
    } else if (msg->message == WM_VORN_CONTEXT && msg->wParam == 0) {
        hold(APP_HELD_LOST, 1);
    } else if (msg->message == WM_VORN_CONTEXT && (appState.held & APP_HELD_LOST)) {
        // Objects made before the loss are gone: after loading, make them all again.
        if (appState.loadingDone) appRebuildContext();
        else appState.rebuildWhenLoaded = 1;
        hold(APP_HELD_LOST, 0);
    }
}

void appSuspendStarted() {
    if (appState.rebuildWhenLoaded) {
        appState.rebuildWhenLoaded = 0;
        appRebuildContext();
    }
    if (!appState.held) return;
    appState.resumeWhenFree = musicIsPlaying(musicStream);
    if (appState.resumeWhenFree) musicPause(musicStream, 1);
}

void appFrameOrWait(void (*frame)()) {
    if (appState.held & APP_HELD_LOST) platformSleep(50);
    else frame();
}

void appRebuildContext() {
    uint32_t showRandom = vornRandState;
    vornRandState = appState.startupRandom;
    vornBeginContext();
    vornInitContext();
    timelinePrefetch();
    timelineLoad();
    vornRandState = showRandom;
}
