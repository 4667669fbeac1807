/*
 * Runs start-up in a fixed order: settings, window, capability checks, then the objects that
 * belong to the GL context.
 */
#include "app/startup.h"

#include <cstdlib>

#include "app/extensions.h"
#include "app/gldebug.h"
#include "app/loading.h"
#include "app/state.h"
#include "app/window.h"
#include "base/imports.h"
#include "base/report.h"
#include "engine/capabilities.h"
#include "engine/screen.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/texture.h"
#include "platform/platform.h"

void vornInit() {
    // Set first, so that the hooks are in place before any later step can fail or load.
    vornImports.fatalCleanup = vornCloseWindow;
    vornImports.loadingScreen = vornDrawLoadingStep;
    DisplaySettings& settings = appState.displaySettings;
    settings.fullscreen = 1;
    settings.width = 1024;
    settings.height = 768;
    // The source receives full screen at 1024x768 as its starting values. A missing source, or one
    // that returns 0, ends the program with status 0.
    if (!appState.settingsSource || !appState.settingsSource(&settings)) exit(0);

    if (!vornOpenWindow(settings.fullscreen, 16, "VORN", 0, 0, vornWindowProc))
        vornFatal("Error occured while creating a window!");
    vornInitExtensions();
    vornDetectRenderer();
    if (vornSoftwareRenderer) platformKeepFreedMemory();
    vornInitContext();
}

// Also called by appRebuildContext after a lost context, so every step here must be repeatable.
void vornInitContext() {
    vornGLDebugStart();  // on the final context
    vornInitFBO();
    vornInitShaders();
    vornCheckAlpha();
    vornWhiteTexture = vornSolidTexture(1, 1, 255, 255, 255, 255, VORN_NOMIPMAP);
}
