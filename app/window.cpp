/*
 * Opens a window with its GL context, replaces it with a second one that has alpha and perhaps
 * multisampling, and closes whatever is left at the end. vornOpenWindow must run before
 * vornReopenWindow, which takes its width and height from the settings the first call stored. Both
 * fill their description through openWindow. The two static pointers are the shared state:
 * vornWindow, swapping and closing read them, and vornWindowProc clears them when a window is
 * destroyed.
 */
#include "app/window.h"

#include "app/gldebug.h"
#include "app/state.h"
#include "base/report.h"
#include "base/run.h"
#include "engine/gl.h"
#include "engine/profile.h"

static PlatformWindow* firstWindow = nullptr;
static PlatformWindow* finalWindow = nullptr;
static int modeBitsPerPixel = 32;

PlatformWindow* vornWindow() { return finalWindow ? finalWindow : firstWindow; }

static PlatformWindow* openWindow(const char* className, int fullscreen, int depthBits, const char* title,
                                  int x, int y, PlatformWindowProc windowProc, int alphaBits, int samples,
                                  PlatformOpenResult* result) {
    PlatformWindowDesc desc;
    desc.className = className;
    desc.title = title;
    desc.fullscreen = fullscreen;
    desc.x = x;
    desc.y = y;
    desc.width = appState.displaySettings.width;
    desc.height = appState.displaySettings.height;
    // With alpha the colour is 24 bits, so 24 + 8 fills a 32-bit pixel; without it the display
    // mode's own depth is used.
    desc.colorBits = alphaBits ? 24 : modeBitsPerPixel;
    desc.alphaBits = alphaBits;
    desc.depthBits = depthBits;
    desc.samples = samples;
    desc.glProfile = vornPlatformGLProfile(vornGLProfile);
    desc.windowProc = windowProc;
    PlatformWindow* window = platformOpenWindow(&desc, result);
    if (window) vornBeginContext();
    return window;
}

PlatformWindow* vornOpenWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                               PlatformWindowProc windowProc) {
    DisplaySettings& settings = appState.displaySettings;
    PlatformDisplayMode mode;
    if (!platformGetDisplayMode(settings.modeNumber, &mode)) return nullptr;
    // A custom size counts only outside full screen and only when both sides are positive: 1280 x
    // 0 falls back to the display mode's size.
    int custom = !fullscreen && appState.windowWidth > 0 && appState.windowHeight > 0;
    settings.width = custom ? appState.windowWidth : mode.width;
    settings.height = custom ? appState.windowHeight : mode.height;
    modeBitsPerPixel = mode.bitsPerPixel;
    vornPublishScreen();
    // The mode changes before the window exists, so a failed open returns with it still changed;
    // vornCloseWindow restores it when displaySettings.fullscreen is 1.
    if (fullscreen && platformChangeDisplayMode(&mode) != DISP_CHANGE_SUCCESSFUL) return nullptr;
    firstWindow = openWindow("VORN", fullscreen, depthBits, title, x, y, windowProc, 0, 0, nullptr);
    if (!firstWindow) return nullptr;
    platformShowCursor(fullscreen ? 0 : 1);
    return firstWindow;
}

int vornReopenWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                     PlatformWindowProc windowProc, int multisample) {
    if (firstWindow) {
        // A WM_DESTROY from this destruction would otherwise make vornWindowProc post a quit
        // message; the flag marks it as a replacement.
        appState.replacingWindow = 1;
        platformDestroyWindow(firstWindow);
        appState.replacingWindow = 0;
        // Cleared here as well, because the caller's windowProc need not be vornWindowProc.
        firstWindow = nullptr;
    }
    PlatformDisplayMode mode;
    if (!platformGetDisplayMode(appState.displaySettings.modeNumber, &mode)) return 0;
    PlatformOpenResult result;
    finalWindow = openWindow("VORN (FSAA)", fullscreen, depthBits, title, x, y, windowProc, 8,
                             multisample ? 4 : 0, &result);
    if (!finalWindow) {
        // Only a missing pixel format has a report of its own; other failures just return 0.
        // vornFatal can return under the override, so that path ends in 0 too.
        if (result == PLATFORM_OPEN_NO_FORMAT) {
            vornFatal(multisample
                          ? "Did not find any suitable pixelformats with multisampling, try without FSAA"
                          : "Did not find any suitable pixelformats without multisampling, try with FSAA");
        }
        return 0;
    }
    vornRefetchEntryPoints();  // the checks fetched some on the first window's context
    platformSetSwapInterval(appState.vsync);
    vornPublishScreen();
    return 1;
}

// Stores the message before acting on it, then passes it on to the platform's default handling,
// even when it was handled here.
long vornWindowProc(PlatformWindow* window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    lastMessage.message = message;
    lastMessage.wParam = wParam;
    lastMessage.lParam = lParam;
    if (message == WM_DESTROY) {
        // The platform frees a destroyed window: forget it before anything draws again.
        if (window == finalWindow) finalWindow = nullptr;
        if (window == firstWindow) firstWindow = nullptr;
        if (!appState.replacingWindow) platformPostQuitMessage(0);
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) quitRequested++;
    return platformDefWindowProc(window, message, wParam, lParam);
}

// Without a window the debug step still runs and only the swap is skipped.
void vornSwapBuffers() {
    vornGLDebugFrame();
    if (PlatformWindow* w = vornWindow()) platformSwapBuffers(w);
}

static const char* displayChangeName(int result) {
    switch (result) {
    case DISP_CHANGE_RESTART: return "DISP_CHANGE_RESTART";
    case DISP_CHANGE_BADFLAGS: return "DISP_CHANGE_BADFLAGS";
    case DISP_CHANGE_FAILED: return "DISP_CHANGE_FAILED";
    case DISP_CHANGE_BADMODE: return "DISP_CHANGE_BADMODE";
    case DISP_CHANGE_NOTUPDATED: return "DISP_CHANGE_NOTUPDATED";
    default: return "unknown error";
    }
}

void vornCloseWindow() {
    // The first window only exists when start-up failed before the final one was made.
    if (finalWindow) vornGLDebugFinish();
    // The pointers are copied and cleared first, so vornWindow already answers null while the
    // windows are being destroyed.
    PlatformWindow* windows[2] = {finalWindow, firstWindow};
    finalWindow = firstWindow = nullptr;
    for (PlatformWindow* w : windows)
        if (w) platformDestroyWindow(w);
    platformShowCursor(1);
    if (appState.displaySettings.fullscreen == 1) {
        int result = platformRestoreDisplayMode();
        if (result != DISP_CHANGE_SUCCESSFUL)
            vornWarningf("Error restoring display mode: %s", displayChangeName(result));
    }
}
