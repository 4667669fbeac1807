// The life of a run: start-up, the message loop that draws a frame whenever the
// queue is empty, and shutdown.
#pragma once

#include "base/run.h"  // quitRequested

// Dispatches the waiting messages to their window procedure, calling afterEach (when not
// null) after each one, until the queue is empty or a quit is requested (WM_QUIT counts in
// quitRequested, as Escape does in the window procedure). Returns 1 when a quit is requested.
int appHandleMessages(void (*afterEach)());

// Handles the waiting messages and, when one of them requested a quit, closes the window and
// ends the process with appState.interruptStatus. Loading steps and the start-up pause call
// it, so a Ctrl+C acts without waiting for the show to load.
void appLeaveIfQuit();

void appStart();
void appFrame();
// A frame of the main loop begins: from here to appEndFrame every read of the music's row
// gives the row the frame draws, the one the music will have when the frame is seen (unless
// appState.rawClock); appEndFrame, after the swap, records what the frame cost.
void appBeginFrame();
void appEndFrame();
// Tells the platform where the show stands (platformShowStatus) after a frame is drawn.
void appShowStatus();
void appShutdown();
// What a fatal report does before the process ends, once the show has started: the sound
// stops (an audio device left running would be torn down by the C library's exit under the
// feet of its own thread), then the window closes and the display mode comes back.
void appFatalCleanup();
// The fatal report VORN_FAIL_AT_ROW asks for, in the first frame at or past its row.
void appFailIfAsked();

// The message loop: messages first, a frame only when the queue is empty, until a quit.
void appMainLoop(void (*frame)());
// Start-up, loop and shutdown; returns the process's exit status (0).
int appRun();
