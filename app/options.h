// Command-line options for scripted runs, parties, captures and tests, and the
// display settings they choose when the setup dialog is skipped.
#pragma once
#include <cstddef>

#include "app/dialog.h"  // vornModeAcceptable
#include "app/display.h"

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
    int paused;          // --paused: the show starts paused at its first row
    int rawClock;        // --raw-clock: frames draw the music's row at their start, not when seen
    const char* capture; // --capture FILE.mp4
    const char* frames;  // --frames DIR
    int fps;             // --fps N (default 60)
    int sizeWidth;       // --size WxH (default 1280x720)
    int sizeHeight;
    int rowFirst;        // --rows A:B (default the whole show)
    int rowLast;
    int preset;          // --preset: CAPTURE_PRESET_*
    int noAudio;         // --no-audio: the video without the music
    int live;            // --live
    int glProfile;       // --gl legacy|es3: VORN_GL_LEGACY or VORN_GL_ES3 (-1 unset)
    const char* tracks;  // --tracks FILE (live only)
    int help;            // --help
    int version;         // --version
    char warnings[1024]; // one line per warning of the parse (ignored or repeated options), or empty
};

enum { VORN_OPTIONS_OK = 0, VORN_OPTIONS_ERROR = 2 };
// Capture presets: the encoder's settings, and a size and frame rate that --size and --fps
// still override. Web: 1920x1080 at 60 fps, H.264 high profile CRF 18 4:2:0 with AAC 320k.
// Archive: 1920x1080 at 60 fps, lossless FFV1 (RGB as rendered) with FLAC, in Matroska.
enum { CAPTURE_PRESET_NONE = 0, CAPTURE_PRESET_WEB = 1, CAPTURE_PRESET_ARCHIVE = 2 };

RunOptions vornDefaultOptions();
// Parses argv[1..]; on a bad option writes a message naming it into `error` and returns
// VORN_OPTIONS_ERROR. Options that the chosen run ignores, and options given twice (the last
// one wins), each add a line to options->warnings.
int vornParseOptions(int argc, const char* const* argv, RunOptions* options, char* error, size_t errorSize);
const char* vornUsage();

// The aspect choice whose ratio is closest to width / height.
int vornNearestAspect(int width, int height);
// What the display options ask of the display, decided before any window opens.
struct DisplayCheck {
    int status;         // 0 run; 2 an option the display cannot meet or no display; 1 no usable mode
    char message[1024];
    int modeNumber;     // the display mode to use
    int windowWidth;    // a windowed --mode that is not a display mode: the window's size (else 0)
    int windowHeight;
};
// A full-screen --mode must be one of the display's usable modes; a window of any size that
// fits the display will do. Without a display only a capture can run.
DisplayCheck vornCheckDisplay(const RunOptions* options, const PlatformDisplayMode* modes, int modeCount,
                              int haveDisplay, int override);
// Fills the settings from the options and the display modes; 0 with a message when no mode fits.
int vornSettingsFromOptions(const RunOptions* options, DisplaySettings* settings, char* error, size_t errorSize);

// Offscreen runs (tests, benchmarks, captures): display mode 0 becomes width x height, shown
// windowed at the aspect nearest its shape, without vsync. vornInit then opens it.
void vornUseOffscreen(int width, int height, int antialias);
