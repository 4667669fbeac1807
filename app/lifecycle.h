// The life of a run: start-up, the message loop that draws a frame whenever the
// queue is empty, and shutdown.
#pragma once

#include "base/run.h"  // quitRequested

extern int loadingDone;    // set after the start-up pause; loading steps then draw nothing
extern int appStartRow;    // row the music starts from (0: the beginning)
extern int appStartPauseMs;  // the black pause between loading and the music (2000 ms)

// Exit status when a quit request (a signal, Escape, the close box) ends loading or the
// start-up pause early: 0 for the show, non-zero for a capture, which then wrote nothing.
extern int appInterruptStatus;

// Takes the waiting messages off the queue (counting WM_QUIT) and, when one of them
// requested a quit, closes the window and ends the process with appInterruptStatus. Loading steps
// and the start-up pause call it, so a Ctrl+C acts without waiting for the show to load.
void appLeaveIfQuit();

void appStart();
void appFrame();
void appShutdown();
// What a fatal report does before the process ends, once the show has started: the sound
// stops (an audio device left running would be torn down by the C library's exit under the
// feet of its own thread), then the window closes and the display mode comes back.
void appFatalCleanup();
// The fatal report VORN_FAIL_AT_ROW asks for, in the first frame at or past its row.
void appFailIfAsked();

// The message loop: one message per iteration, a frame only when the queue is empty.
void vornRunLoop(void (*frame)());
// Start-up, loop and shutdown; returns the process's exit status (0).
int vornRun();
