/*
 * Runs the texturing checks, then the two that antialiasing depends on, and finally reopens the
 * window. The reopen comes last because the checks decide its antialias argument and title.
 */
#include "app/extensions.h"

#include "app/state.h"
#include "app/window.h"
#include "base/report.h"
#include "engine/capabilities.h"
#include "platform/platform.h"

void vornInitExtensions() {
    vornCheckMultitexture();
    vornCheckCubeMap();
    vornCheck3DTextures();
    // Antialiasing needs the multisample extension and a pixel format chosen by attributes;
    // without either the show runs without it.
    DisplaySettings& settings = appState.displaySettings;
    if (settings.antialias == 1 && !vornHasExtension("GL_ARB_multisample")) {
        settings.antialias = 0;
        vornWarning("Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
    }
    if (!platformCanChoosePixelFormat()) {
        settings.antialias = 0;
        vornWarning("Error fetching address for wglChoosePixelFormatARB");
    }
    // Read only now, since either check above may have cleared it. The window is reopened even
    // when antialiasing is off.
    int antialias = settings.antialias;
    if (!vornReopenWindow(settings.fullscreen, 16, antialias ? "VORN (FSAA)" : "VORN", 0, 0, vornWindowProc,
                          antialias))
        vornFatal(antialias ? "Multisample init failed!" : "window init failed");
}
