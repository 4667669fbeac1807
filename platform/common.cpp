#include "platform/common.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>

static int virtualClock = 0;
static double virtualSeconds = 0;
static int offscreen = 0;
static int offscreenWidth = 0, offscreenHeight = 0;
static PlatformMessageBoxHook messageBoxHook = nullptr;

void platformSetVirtualClock(int enabled, double seconds) {
    virtualClock = enabled;
    virtualSeconds = seconds;
}

int platformVirtualSeconds(double* seconds) {
    if (virtualClock) *seconds = virtualSeconds;
    return virtualClock;
}

double platformSeconds() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

// The millisecond clock: clockFrom + (monotonic seconds - clockWallFrom) * clockSpeed.
static double clockSpeed = 1, clockFrom = 0, clockWallFrom = 0;

static double clockSeconds() { return clockFrom + (platformSeconds() - clockWallFrom) * clockSpeed; }

void platformSetClockSpeed(double speed) {
    clockFrom = clockSeconds();
    clockWallFrom = platformSeconds();
    clockSpeed = speed;
}

uint32_t platformMilliseconds() {
    double seconds;
    if (!platformVirtualSeconds(&seconds)) seconds = clockSeconds();
    return (uint32_t)(long long)(seconds * 1000.0);
}

void platformRenderOffscreen(int width, int height) {
    offscreen = 1;
    offscreenWidth = width;
    offscreenHeight = height;
}

int platformOffscreenRequested() { return offscreen; }

static const int offscreenModes[][2] = {{1920, 1080}, {1600, 900}, {1280, 800}, {1280, 720},
                                        {1024, 768},  {800, 600},  {640, 480},  {640, 360}};

int platformOffscreenDisplayMode(int index, PlatformDisplayMode* mode) {
    const int usual = (int)(sizeof offscreenModes / sizeof offscreenModes[0]);
    int extra = offscreenWidth > 0 ? 1 : 0;
    if (index < 0 || index >= extra + usual) return 0;
    *mode = PlatformDisplayMode{};
    snprintf(mode->deviceName, sizeof mode->deviceName, "OFFSCREEN");
    mode->width = index < extra ? offscreenWidth : offscreenModes[index - extra][0];
    mode->height = index < extra ? offscreenHeight : offscreenModes[index - extra][1];
    mode->bitsPerPixel = 32;
    mode->refreshRate = 60;
    return 1;
}

void platformSetMessageBoxHook(PlatformMessageBoxHook hook) { messageBoxHook = hook; }

int platformMessageBoxHooked(const char* text, const char* title, PlatformIcon icon) {
    if (messageBoxHook) {
        messageBoxHook(text, title, icon);
        return 1;
    }
    fprintf(stderr, "%s %s: %s\n", title, icon == PLATFORM_ICON_ERROR ? "error" : "warning", text);
    return 0;
}

void platformLastLine(const char* text, size_t length, char* out, size_t outSize) {
    if (outSize == 0) return;
    out[0] = 0;
    size_t end = length;
    while (end > 0 && strchr(" \t\r\n", text[end - 1])) end--;
    if (end == 0) return;
    size_t start = end;
    while (start > 0 && text[start - 1] != '\r' && text[start - 1] != '\n') start--;
    snprintf(out, outSize, "%.*s", (int)(end - start), text + start);
}

// The software GL driver allocates and frees its binning memory every frame (some 100 MB in
// the particle effects). glibc would hand the freed top of the heap back to the system and
// fault it in again next frame: keep it, and grow the heap in large steps. (The arena count
// and the mmap threshold stay glibc's: set this late, once the driver's threads exist, they
// cost memory and gain nothing.)
void platformKeepFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
#endif
}

void platformReleaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);  // the trim threshold may be set high so that frames keep their pages
#endif
}
