// Test helpers: a real headless GL context through the show's own start-up,
// reading pixels back, and catching message boxes instead of showing them.
#pragma once
#include <string>
#include <vector>

#include "platform/platform.h"

// Runs vornInit once per process on an offscreen window of width x height (windowed, 16:9 letterbox).
void testInitGL(int width = 160, int height = 90);

// RGBA of one pixel of the current read buffer (window back buffer or bound target).
struct Pixel {
    int r, g, b, a;
};
Pixel testReadPixel(int x, int y);

struct RenderTarget;
// Every texel of a float render target, RGBA floats row by row from the bottom.
std::vector<float> testReadTexels(RenderTarget* target);

// Prints a message box to standard error; a fatal one makes the test program fail at exit.
void testDefaultMessageBox(const char* text, const char* title, PlatformIcon icon);

// Collects every message box while alive, and sets FUCK_VORN so fatal reports return.
struct ReportCapture {
    struct Report {
        std::string text;
        PlatformIcon icon;
    };
    std::vector<Report> reports;
    ReportCapture();
    ~ReportCapture();
    bool contains(const std::string& text) const;
    std::string last() const;
};

struct SyncTrack;
// Gives a track one constant key: it reads value at every row until changed again.
void testSetTrack(SyncTrack* track, float value);
