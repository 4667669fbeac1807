#include "app/extensions.h"

#include "app/window.h"
#include "base/report.h"
#include "engine/capabilities.h"
#include "engine/gl.h"
#include "engine/state.h"
#include "platform/platform.h"

void vornInitExtensions() {
    if (!vornHasExtension("GL_ARB_multitexture"))
        vornFatal("Your display adapter does not support the required extension GL_ARB_multitexture!");
    if (!vornHasExtension("GL_ARB_texture_env_combine"))
        vornFatal("Your display adapter does not support the required extension  GL_ARB_texture_env_combine!");
    int units = vornGetInteger(GL_MAX_TEXTURE_UNITS_ARB);
    if (units < 4) vornFatalf("Your display adapter has only %i multitexturing units, and %i is needed", units, 4);
    VORN_FETCH(glMultiTexCoord2fARB);
    VORN_FETCH(glActiveTextureARB);
    VORN_FETCH(glClientActiveTextureARB);
    VORN_FETCH(glMultiTexCoord3fARB);
    VORN_FETCH(glMultiTexCoord4fARB);
    if (!glMultiTexCoord2fARB || !glActiveTextureARB || !glClientActiveTextureARB || !glMultiTexCoord3fARB ||
        !glMultiTexCoord4fARB)
        vornFatal("wglGetProcAddress error on multitexture!");
    // Under the developer override the report returns: the flag then stays 0, so no cube-map
    // state is ever touched on a driver without them.
    if (vornHasExtension("GL_ARB_texture_cube_map")) hasCubeMap = 1;
    else vornFatal("Required extension GL_ARB_texture_cube_map not supported, see you in another computer.");
    if (!VORN_FETCH(glTexImage3D))
        vornFatal("wglGetProcAddress error on basic opengl 1.2 functions - what the fuck is wrong with your "
                  "drivers? I need 3d textures!");
    if (!VORN_FETCH(glCopyTexSubImage3D))
        vornFatal("wglGetProcAddress error on basic opengl 3.5 functions - what the fuck is wrong with your "
                  "drivers? I need 3d textures!");
    if (displaySettings.antialias == 1 && !vornHasExtension("GL_ARB_multisample")) {
        displaySettings.antialias = 0;
        vornWarning("Your display adapter does not support GL_ARB_multisample, FSAA is disabled");
    }
    if (!platformCanChoosePixelFormat()) {
        displaySettings.antialias = 0;
        vornWarning("Error fetching address for wglChoosePixelFormatARB");
    }
    int antialias = displaySettings.antialias;
    if (!vornReopenWindow(displaySettings.fullscreen, 16, antialias ? "VORN (FSAA)" : "VORN", 0, 0, vornWindowProc,
                          antialias))
        vornFatal(antialias ? "Multisample init failed!" : "window init failed");
}

