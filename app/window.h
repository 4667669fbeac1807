// The display settings, the show's window and its GL context: the engine start-up
// (vornInit), the first and final windows, the window procedure, swap and tear-down,
// and the loading bar drawn on the window while the show loads.
#pragma once
#include <cstdint>

#include "base/run.h"
#include "engine/screen.h"
#include "platform/platform.h"

struct DisplaySettings {
    int width;
    int height;
    int fullscreen;
    int antialias;
    int modeNumber;
    float aspect;       // physical display aspect: 4/3, 16/10 or 16/9
    float aspectScale;  // aspect / (16/9): the letterbox height factor
};
extern DisplaySettings displaySettings;

extern int replacingWindow;

// Aspect choices of the setup dialog: 0 = 4:3, 1 = 16:10, 2 = 16:9.
float vornAspectValue(int choice);
void vornSetAspect(DisplaySettings* settings, int choice);

// Copies what the engine needs of displaySettings into vornScreen.
void vornPublishScreen();

// Fills displaySettings before the window opens (the setup dialog, or the run options).
typedef int (*VornSettingsSource)(DisplaySettings* settings);  // returns 1 to run, 0 to exit
extern VornSettingsSource vornSettingsSource;
extern int vornVsync;  // 1: swaps wait for the display's refresh where the driver allows it
// A window whose size is not one of the display's modes (0: the chosen mode's size).
// Only a windowed run uses it; full screen always takes the mode's size.
extern int vornWindowWidth, vornWindowHeight;

void vornInit();
PlatformWindow* vornOpenWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                               PlatformWindowProc windowProc);
int vornReopenWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                     PlatformWindowProc windowProc, int multisample);
long vornWindowProc(PlatformWindow* window, uint32_t message, uint32_t wParam, uint32_t lParam);
void vornSwapBuffers();
void vornCloseWindow();
PlatformWindow* vornWindow();  // the current window (first, then final); null when none

// The loading bar: each step clears the window, draws the bar at loadingSteps/58 of the
// band's width, swaps and counts; nothing once loadingDone (app/lifecycle.h) is set after the start-up pause.
enum { VORN_LOADING_FULL_STEPS = 58 };
extern int loadingSteps;
void vornDrawLoadingStep();
