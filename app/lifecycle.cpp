#include "app/lifecycle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "app/state.h"
#include "app/suspend.h"
#include "app/window.h"
#include "base/imports.h"
#include "base/random.h"
#include "base/report.h"
#include "demo/timeline.h"
#include "engine/gl.h"
#include "engine/state.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"


// VORN_FAIL_AT_ROW=R raises a fatal report in the first frame at or past row R, to try the
// fatal path with the music playing (-1: never).
static int failAtRow = -1;

void appFatalCleanup() {
    musicFree();
    vornCloseWindow();
}

int appHandleMessages(void (*afterEach)()) {
    PlatformMessage msg;
    while (!quitRequested && platformPeekMessage(&msg)) {
        if (msg.message == WM_QUIT) quitRequested++;
        platformDispatchMessage(&msg);
        appSuspendMessage(&msg);
        if (afterEach) afterEach();
    }
    return quitRequested != 0;
}

void appLeaveIfQuit() {
    if (!appHandleMessages(nullptr)) return;
    if (appState.interruptStatus) fprintf(stderr, "vorn: interrupted while loading; nothing written\n");
    vornCloseWindow();
    exit(appState.interruptStatus);
}

void appStart() {
    // The music decodes, and the start-up's processor-only work runs, on the idle core while
    // the show loads and pauses.
    appState.startupRandom = vornRandState;
    musicPrefetch();
    timelinePrefetch();
    vornInit();
    vornImports.fatalCleanup = appFatalCleanup;
    const char* failAt = platformGetEnv("VORN_FAIL_AT_ROW");
    failAtRow = failAt && *failAt ? atoi(failAt) : -1;
    timelineLoad();
    vornResetState(&vornBlack);
    vornSwapBuffers();
    // The black pause, in slices so that a quit request ends it at once.
    for (int waited = 0; waited < appState.startPauseMs; waited += 50) {
        appLeaveIfQuit();
        platformSleep(appState.startPauseMs - waited < 50 ? appState.startPauseMs - waited : 50);
    }
    appLeaveIfQuit();
    appState.loadingDone++;
    vornResetState(&vornBlack);
    musicStart();
    // Paused first, then sent to the row, so that a paused start shows exactly that row.
    if (appState.startPaused) musicPause(musicStream, 1);
    if (appState.startRow > 0 || appState.startPaused) musicSeek(musicStream, appState.startRow);
    appSuspendStarted();
}

void appFailIfAsked() {
    if (failAtRow >= 0 && musicRow(musicStream) >= failAtRow) {
        vornFatalf("A fatal error forced at row %d (VORN_FAIL_AT_ROW)", failAtRow);
        failAtRow = -1;  // the developer override let the report return
    }
}

// The effect "fxnum" selects at the row (0: none).
static int effectAt(double row) {
    int fx = trackFxnum ? (int)floor(syncTrackValue(trackFxnum, row)) : 0;
    return fx >= 1 && fx <= 7 ? fx : 0;
}

// The frame just drawn, to whatever follows the show beside its window.
void appShowStatus() {
    static int frames = 0;
    double row = musicRow(musicStream);
    PlatformShowStatus status = {musicIsPlaying(musicStream), row, effectAt(row), ++frames,
                                 musicClockRow(musicStream)};
    platformShowStatus(&status);
}

// The frame under way: when it began, the row and the effect it draws; and where each frame
// is logged (VORN_FRAME_LOG=FILE: one line a frame, the end of its swap in seconds, the
// clock's row then, the row drawn and the effect, to measure how the picture meets the beat).
static struct {
    double start;
    double row;
    int effect;
    FILE* log;
    int logOpened;
} frameUnderWay;

void appBeginFrame() {
    frameUnderWay.start = platformSeconds();
    double lead = 0;
    if (!appState.rawClock && musicIsPlaying(musicStream)) {
        double clock = musicClockRow(musicStream);
        lead = frameLeadPredict(&appState.frameLead, effectAt(clock));
        // A frame that will be seen in the next effect takes that effect's time.
        lead = frameLeadPredict(&appState.frameLead, effectAt(clock + lead * ROWS_PER_SECOND));
    }
    musicBeginFrame(musicStream, lead);
    frameUnderWay.row = musicRow(musicStream);
    frameUnderWay.effect = effectAt(frameUnderWay.row);
}

void appEndFrame() {
    musicEndFrame();
    double end = platformSeconds();
    frameLeadRecord(&appState.frameLead, frameUnderWay.effect, end - frameUnderWay.start);
    if (!frameUnderWay.logOpened) {
        frameUnderWay.logOpened = 1;
        const char* path = platformGetEnv("VORN_FRAME_LOG");
        if (path && *path) frameUnderWay.log = platformOpenFile(path, "w");
        if (frameUnderWay.log) setvbuf(frameUnderWay.log, nullptr, _IOLBF, 0);
    }
    if (frameUnderWay.log)
        fprintf(frameUnderWay.log, "%.6f %.4f %.4f %d\n", end, musicClockRow(musicStream), frameUnderWay.row,
                frameUnderWay.effect);
}

void appFrame() {
    appFailIfAsked();
    appBeginFrame();
    timelineFrame();
    appShowStatus();
    glFinish();
    BASS_Update(0);
    vornSwapBuffers();
    appEndFrame();
}

void appShutdown() {
    musicFree();
    vornCloseWindow();
}

void appMainLoop(void (*frame)()) {
    while (!appHandleMessages(transportKeys)) appFrameOrWait(frame);
}

int appRun() {
    appStart();
    if (!quitRequested) appMainLoop(appFrame);
    appShutdown();
    return 0;
}
