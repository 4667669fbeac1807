// The life of a run: start-up, the message loop that draws a frame whenever the
// queue is empty, and shutdown.
#pragma once

#include "base/run.h"  // quitRequested

extern int loadingDone;    // set after the start-up pause; loading steps then draw nothing
extern int appStartRow;    // row the music starts from (0: the beginning)
extern int appStartPauseMs;  // the black pause between loading and the music (2000 ms)

void appStart();
void appFrame();
void appShutdown();

// The message loop: one message per iteration, a frame only when the queue is empty.
void vornRunLoop(void (*frame)());
// Start-up, loop and shutdown; returns the process's exit status (0).
int vornRun();
