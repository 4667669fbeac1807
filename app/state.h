// The application's run state in one record: the display settings and window choices made by
// the run options or the setup dialog, the loading bar's progress, how start-up begins and
// ends early, and what holds the show while it cannot be seen or drawn.
#pragma once

#include <cstdint>

#include "app/display.h"
#include "show/lead.h"

struct AppState {
    DisplaySettings displaySettings;
    VornSettingsSource settingsSource;  // null: the run does not start
    int vsync;                          // 1: swaps wait for the display's refresh where the driver allows it
    // A window whose size is not one of the display's modes (0: the chosen mode's size).
    // Only a windowed run uses it; full screen always takes the mode's size.
    int windowWidth, windowHeight;
    int replacingWindow;  // 1 while the first window is destroyed to make way for the final one
    int loadingSteps;     // loading-bar steps drawn so far
    int loadingDone;      // set after the start-up pause; loading steps then draw nothing
    int startRow;         // row the music starts from (0: the beginning)
    int startPaused;      // 1: the music starts paused at startRow
    int startPauseMs;     // the black pause between loading and the music (2000 ms)
    // Exit status when a quit request (a signal, Escape, the close box) ends loading or the
    // start-up pause early: 0 for the show, non-zero for a capture, which then wrote nothing.
    int interruptStatus;
    // What holds the show (APP_HELD_* of app/suspend.h: a hidden page, a lost GL context), and
    // whether the music played when the hold began (it plays again when the hold ends).
    int held;
    int resumeWhenFree;
    int rebuildWhenLoaded;  // 1: the context came back during loading; start-up's objects are made again after it
    uint32_t startupRandom; // the random state start-up began from: a rebuild makes the same objects from it
    // The picture on the beat: each frame draws the row the music has when it is seen, predicted
    // from the frames before (show/lead.h); rawClock (--raw-clock, the live mode's P) draws the
    // clock's row at the frame's start instead.
    FrameLead frameLead;
    int rawClock;
};
extern AppState appState;
