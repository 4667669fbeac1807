// The life of a run: start-up, the message loop that draws a frame whenever the
// queue is empty, and shutdown.
#pragma once

extern int quitRequested;  // any non-zero value ends the main loop
extern int loadingDone;    // set after the start-up pause; loading steps then draw nothing

// Optional steps that the later parts of the show plug in. Each may be null.
struct AppHooks {
    void (*load)();        // asset loading after vornInit
    void (*start)();       // music and sync start, at the end of start-up
    void (*frame)();       // draws the show into the back buffer
    void (*afterMessage)();  // after every dispatched message (transport keys)
    void (*update)();      // once per frame after glFinish (audio update)
    void (*shutdown)();    // before the window closes (music free)
};
extern AppHooks appHooks;

void appStart();
void appFrame();
void appShutdown();

// The message loop: one message per iteration, a frame only when the queue is empty.
void vornRunLoop(void (*frame)());
// Start-up, loop and shutdown; returns the process's exit status (0).
int vornRun();
