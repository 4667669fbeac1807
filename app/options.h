// Command-line options for scripted runs, parties, captures and tests, and the
// display settings they choose when the setup dialog is skipped.
#pragma once
#include <cstddef>

#include "app/dialog.h"  // vornModeAcceptable
#include "app/window.h"

struct RunOptions {
    int fullscreen;      // -1 unset, 0 --windowed, 1 --fullscreen
    int modeWidth;       // --mode WxH (0 when unset)
    int modeHeight;
    int aspect;          // -1 unset, else 0 (4:3), 1 (16:10), 2 (16:9)
    int antialias;       // --aa
    int loop;            // --loop
    int noDialog;        // --no-dialog
    int noVsync;         // --no-vsync
    double startRow;     // --start-row R (0 when unset)
    const char* capture; // --capture FILE.mp4
    const char* frames;  // --frames DIR
    int fps;             // --fps N (default 60)
    int sizeWidth;       // --size WxH (default 1280x720)
    int sizeHeight;
    int rowFirst;        // --rows A:B (default the whole show)
    int rowLast;
    int help;            // --help
};

enum { VORN_OPTIONS_OK = 0, VORN_OPTIONS_ERROR = 2 };

RunOptions vornDefaultOptions();
// Parses argv[1..]; on a bad option writes a message naming it into `error` and returns VORN_OPTIONS_ERROR.
int vornParseOptions(int argc, const char* const* argv, RunOptions* options, char* error, size_t errorSize);
const char* vornUsage();

// The aspect choice whose ratio is closest to width / height.
int vornNearestAspect(int width, int height);
// Fills the settings from the options and the display modes; 0 with a message when no mode fits.
int vornSettingsFromOptions(const RunOptions* options, DisplaySettings* settings, char* error, size_t errorSize);

// Offscreen runs (tests, benchmarks, captures): display mode 0 becomes width x height, shown
// windowed at the aspect nearest its shape, without vsync. vornInit then opens it.
void vornUseOffscreen(int width, int height, int antialias);
