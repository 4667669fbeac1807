#include "app/window.h"

#include <cstdlib>

#include "app/extensions.h"
#include "app/gldebug.h"
#include "app/lifecycle.h"
#include "base/report.h"
#include "engine/capabilities.h"
#include "engine/gl.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/target.h"
#include "engine/texture.h"

DisplaySettings displaySettings = {1024, 768, 1, 0, 0, 4.0f / 3.0f, 0.75f};
int replacingWindow = 0;
int loadingSteps = 0;
VornSettingsSource vornSettingsSource = nullptr;
int vornVsync = 1;
int vornWindowWidth = 0, vornWindowHeight = 0;

static PlatformWindow* firstWindow = nullptr;
static PlatformWindow* finalWindow = nullptr;
static int modeBitsPerPixel = 32;

float vornAspectValue(int choice) {
    static const float values[3] = {1.3333334f, 1.6f, 1.7777778f};
    return values[choice];
}

void vornSetAspect(DisplaySettings* settings, int choice) {
    settings->aspect = vornAspectValue(choice);
    settings->aspectScale = (float)(settings->aspect / 1.7777777777777777);
}

void vornPublishScreen() {
    vornScreen.width = displaySettings.width;
    vornScreen.height = displaySettings.height;
    vornScreen.aspect = displaySettings.aspect;
    vornScreen.aspectScale = displaySettings.aspectScale;
    vornScreen.antialias = displaySettings.antialias;
}

PlatformWindow* vornWindow() { return finalWindow ? finalWindow : firstWindow; }

void vornInit() {
    vornFatalCleanup = vornCloseWindow;
    vornLoadingScreen = vornDrawLoadingStep;
    displaySettings.fullscreen = 1;
    displaySettings.width = 1024;
    displaySettings.height = 768;
    if (!vornSettingsSource || !vornSettingsSource(&displaySettings)) exit(0);

    if (!vornOpenWindow(displaySettings.fullscreen, 16, "VORN", 0, 0, vornWindowProc))
        vornFatal("Error occured while creating a window!");
    vornInitExtensions();
    vornDetectRenderer();
    if (vornSoftwareRenderer) platformKeepFreedMemory();
    vornGLDebugStart();  // on the final context
    vornInitFBO();
    vornInitShaders();
    vornCheckAlpha();
    vornWhiteTexture = vornSolidTexture(1, 1, 255, 255, 255, 255, VORN_NOMIPMAP);
}

static PlatformWindow* openWindow(const char* className, int fullscreen, int depthBits, const char* title,
                                  int x, int y, PlatformWindowProc windowProc, int alphaBits, int samples,
                                  PlatformOpenResult* result) {
    PlatformWindowDesc desc;
    desc.className = className;
    desc.title = title;
    desc.fullscreen = fullscreen;
    desc.x = x;
    desc.y = y;
    desc.width = displaySettings.width;
    desc.height = displaySettings.height;
    desc.colorBits = alphaBits ? 24 : modeBitsPerPixel;
    desc.alphaBits = alphaBits;
    desc.depthBits = depthBits;
    desc.samples = samples;
    desc.windowProc = windowProc;
    return platformOpenWindow(&desc, result);
}

PlatformWindow* vornOpenWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                               PlatformWindowProc windowProc) {
    PlatformDisplayMode mode;
    if (!platformGetDisplayMode(displaySettings.modeNumber, &mode)) return nullptr;
    int custom = !fullscreen && vornWindowWidth > 0 && vornWindowHeight > 0;
    displaySettings.width = custom ? vornWindowWidth : mode.width;
    displaySettings.height = custom ? vornWindowHeight : mode.height;
    modeBitsPerPixel = mode.bitsPerPixel;
    vornPublishScreen();
    if (fullscreen && platformChangeDisplayMode(&mode) != DISP_CHANGE_SUCCESSFUL) return nullptr;
    firstWindow = openWindow("VORN", fullscreen, depthBits, title, x, y, windowProc, 0, 0, nullptr);
    if (!firstWindow) return nullptr;
    platformShowCursor(fullscreen ? 0 : 1);
    return firstWindow;
}

int vornReopenWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                     PlatformWindowProc windowProc, int multisample) {
    if (firstWindow) {
        replacingWindow = 1;
        platformDestroyWindow(firstWindow);
        replacingWindow = 0;
        firstWindow = nullptr;
    }
    PlatformDisplayMode mode;
    if (!platformGetDisplayMode(displaySettings.modeNumber, &mode)) return 0;
    PlatformOpenResult result;
    finalWindow = openWindow("VORN (FSAA)", fullscreen, depthBits, title, x, y, windowProc, 8,
                             multisample ? 4 : 0, &result);
    if (!finalWindow) {
        if (result == PLATFORM_OPEN_NO_FORMAT) {
            vornFatal(multisample
                          ? "Did not find any suitable pixelformats with multisampling, try without FSAA"
                          : "Did not find any suitable pixelformats without multisampling, try with FSAA");
        }
        return 0;
    }
    vornRefetchEntryPoints();  // the checks fetched some on the first window's context
    platformSetSwapInterval(vornVsync);
    vornPublishScreen();
    return 1;
}

long vornWindowProc(PlatformWindow* window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    lastMessage.message = message;
    lastMessage.wParam = wParam;
    lastMessage.lParam = lParam;
    if (message == WM_DESTROY) {
        // The platform frees a destroyed window: forget it before anything draws again.
        if (window == finalWindow) finalWindow = nullptr;
        if (window == firstWindow) firstWindow = nullptr;
        if (!replacingWindow) platformPostQuitMessage(0);
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) quitRequested++;
    return platformDefWindowProc(window, message, wParam, lParam);
}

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
    PlatformWindow* windows[2] = {finalWindow, firstWindow};
    finalWindow = firstWindow = nullptr;
    for (PlatformWindow* w : windows)
        if (w) platformDestroyWindow(w);
    platformShowCursor(1);
    if (displaySettings.fullscreen == 1) {
        int result = platformRestoreDisplayMode();
        if (result != DISP_CHANGE_SUCCESSFUL)
            vornWarningf("Error restoring display mode: %s", displayChangeName(result));
    }
}

void vornDrawLoadingStep() {
    if (loadingDone) return;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    vornSetViewport();
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    float r = 2.0f * loadingSteps / 58.0f - 1.0f;
    glBegin(GL_QUADS);
    glVertex2f(-1, 0.05f);
    glVertex2f(r, 0.05f);
    glVertex2f(r, -0.05f);
    glVertex2f(-1, -0.05f);
    glEnd();
    vornSwapBuffers();
    loadingSteps++;
    appLeaveIfQuit();
}
