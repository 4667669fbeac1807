#include "app/lifecycle.h"

#include <cstdio>
#include <cstdlib>

#include "app/window.h"
#include "base/report.h"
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
int appInterruptStatus = 0;

// VORN_FAIL_AT_ROW=R raises a fatal report in the first frame at or past row R, to try the
// fatal path with the music playing (-1: never).
static int failAtRow = -1;

void appFatalCleanup() {
    musicFree();
    vornCloseWindow();
}

void appLeaveIfQuit() {
    PlatformMessage msg;
    int before = quitRequested;
    while (quitRequested == before && platformPeekMessage(&msg)) {
        if (msg.message == WM_QUIT) quitRequested++;
        platformDispatchMessage(&msg);
    }
    if (quitRequested == before) return;
    if (appInterruptStatus) fprintf(stderr, "vorn: interrupted while loading; nothing written\n");
    vornCloseWindow();
    exit(appInterruptStatus);
}

void appStart() {
    // The music decodes, and the start-up's processor-only work runs, on the idle core while
    // the show loads and pauses.
    musicPrefetch();
    timelinePrefetch();
    vornInit();
    vornFatalCleanup = appFatalCleanup;
    const char* failAt = platformGetEnv("VORN_FAIL_AT_ROW");
    failAtRow = failAt && *failAt ? atoi(failAt) : -1;
    timelineLoad();
    vornResetState(&vornBlack);
    vornSwapBuffers();
    // The black pause, in slices so that a quit request ends it at once.
    for (int waited = 0; waited < appStartPauseMs; waited += 50) {
        appLeaveIfQuit();
        platformSleep(appStartPauseMs - waited < 50 ? appStartPauseMs - waited : 50);
    }
    appLeaveIfQuit();
    loadingDone++;
    vornResetState(&vornBlack);
    musicStart();
    if (appStartRow > 0) musicSeek(musicStream, appStartRow);
}

void appFailIfAsked() {
    if (failAtRow >= 0 && musicRow(musicStream) >= failAtRow) {
        vornFatalf("A fatal error forced at row %d (VORN_FAIL_AT_ROW)", failAtRow);
        failAtRow = -1;  // the developer override let the report return
    }
}

void appFrame() {
    appFailIfAsked();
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
