/*
 * Tests at start-up whether the GL driver offers what the engine needs, fetches the entry points
 * and reports what is lacking through vornFatal. The queries read the current context, so one must
 * exist before a check is called. vornFatal can return, in which case a check simply carries on
 * with its remaining steps. Separately, vornDetectRenderer sorts the driver into software or
 * hardware and leaves the answer in vornSoftwareRenderer.
 */
#include "engine/capabilities.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/report.h"
#include "engine/gl.h"
#include "engine/state.h"
#include "engine/target.h"
#include "platform/platform.h"

#ifndef GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB
#define GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB 0x8B4C
#endif

// Compares token by token, because a substring search would find GL_EXT_texture inside
// GL_EXT_texture3D. A null name or an absent extension string counts as not supported.
int vornHasExtension(const char* name) {
    if (!name) return 0;
    const char* s = (const char*)glGetString(GL_EXTENSIONS);
    if (!s || !*s) return 0;
    size_t length = strlen(name);
    while (*s) {
        const char* end = strchr(s, ' ');
        // The last token has no space after it and runs to the end of the string.
        size_t tokenLength = end ? (size_t)(end - s) : strlen(s);
        if (tokenLength == length && memcmp(s, name, length) == 0) return 1;
        if (!end) break;
        s = end + 1;
    }
    return 0;
}

GLint vornGetInteger(GLenum name) {
    // glGetIntegerv writes nothing when it rejects the name, so the result is then 0, which the
    // minimum checks in this file treat as unsupported.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void vornCheckMultitexture() {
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
    // wglGetProcAddress yields null for a function it cannot find, so the pointers are tested as
    // well as the extension names.
    if (!glMultiTexCoord2fARB || !glActiveTextureARB || !glClientActiveTextureARB || !glMultiTexCoord3fARB ||
        !glMultiTexCoord4fARB)
        vornFatal("wglGetProcAddress error on multitexture!");
}

void vornCheckCubeMap() {
    // Under the developer override the report returns: the flag then stays 0, so no cube-map
    // state is ever touched on a driver without them.
    if (vornHasExtension("GL_ARB_texture_cube_map")) hasCubeMap = 1;
    else vornFatal("Required extension GL_ARB_texture_cube_map not supported, see you in another computer.");
}

void vornCheck3DTextures() {
    if (!VORN_FETCH(glTexImage3D))
        vornFatal("wglGetProcAddress error on basic opengl 1.2 functions - what the fuck is wrong with your "
                  "drivers? I need 3d textures!");
    if (!VORN_FETCH(glCopyTexSubImage3D))
        vornFatal("wglGetProcAddress error on basic opengl 3.5 functions - what the fuck is wrong with your "
                  "drivers? I need 3d textures!");
}

void vornInitFBO() {
    if (!vornHasExtension("GL_EXT_framebuffer_object")) vornFatal("GL_EXT_framebuffer_object not supported, KTHXBYE!");
    VORN_FETCH(glBindRenderbufferEXT);
    VORN_FETCH(glGenRenderbuffersEXT);
    VORN_FETCH(glRenderbufferStorageEXT);
    VORN_FETCH(glBindFramebufferEXT);
    VORN_FETCH(glGenFramebuffersEXT);
    VORN_FETCH(glCheckFramebufferStatusEXT);
    VORN_FETCH(glFramebufferTexture2DEXT);
    VORN_FETCH(glFramebufferRenderbufferEXT);
    VORN_FETCH(glGenerateMipmapEXT);
    if (!glGenRenderbuffersEXT) vornFatal("Error procaddessing something related to FBO");
    if (!vornHasExtension("GL_ARB_draw_buffers")) vornFatal("GL_ARB_draw_buffers not supported, go fuck yourself");
    VORN_FETCH(glDrawBuffersARB);
    // Kept last, when the framebuffer and draw-buffer entry points have been fetched.
    vornInitScreenTarget();
}

void vornCheckAlpha() {
    if (vornGetInteger(GL_ALPHA_BITS) == 0)
        vornFatal("Failed to initialize 32bpp mode (framebuffer alpha channel is required)");
}

void vornCheckPointSprite() {
    if (!vornHasExtension("GL_ARB_point_sprite"))
        vornFatal("Your GFX card must be from the 90s or made by Intel, since ARB_point_sprite is not supported");
}

void vornInitVBO() {
    if (!vornHasExtension("GL_ARB_vertex_buffer_object")) vornFatal("VBO not supported, go fuck yourself");
    VORN_FETCH(glGenBuffersARB);
    VORN_FETCH(glBindBufferARB);
    VORN_FETCH(glBufferDataARB);
    VORN_FETCH(glDeleteBuffersARB);
    if (!glGenBuffersARB || !glBindBufferARB || !glBufferDataARB || !glDeleteBuffersARB)
        vornFatal("error getting VBO procaddresses");
}

void vornCheckFloatTextures() {
    if (!vornHasExtension("GL_ARB_texture_float"))
        vornFatal("Seems your gpu is not supporting GL_ARB_texture_float, piss off");
    // GL allows this limit to be 0: a driver may run vertex shaders and still offer them no
    // texture units.
    if (vornGetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB) < 1)
        vornFatal("Your POS card does not support vertex texture fetch, go to hell!");
}

int vornSoftwareRenderer = 0;

int vornRendererIsSoftware(const char* renderer) {
    if (!renderer) return 0;
    std::string text(renderer);
    // The names searched for are lower case, so "GDI Generic" has to become "gdi generic" to
    // match. The cast is needed because tolower is undefined for negative char values.
    for (char& c : text) c = (char)tolower((unsigned char)c);
    // Mesa's rasterisers (zink over lavapipe names llvmpipe too), Windows' own GL 1.1 and
    // Google's rasteriser.
    static const char* const software[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                           "gdi generic", "swiftshader"};
    for (const char* name : software)
        if (text.find(name) != std::string::npos) return 1;
    return 0;
}

void vornDetectRenderer() {
    // The variable wins over the driver, but only with an exact, lower-case match. Another
    // non-empty value is reported and then ignored; an empty one is ignored silently.
    const char* forced = platformGetEnv("VORN_RENDERER");
    if (forced && !strcmp(forced, "software")) vornSoftwareRenderer = 1;
    else if (forced && !strcmp(forced, "hardware")) vornSoftwareRenderer = 0;
    else {
        if (forced && *forced)
            fprintf(stderr, "vorn: VORN_RENDERER=%s is neither software nor hardware; the driver decides\n", forced);
        // A null renderer string counts as hardware, since vornRendererIsSoftware returns 0 for
        // it.
        vornSoftwareRenderer = vornRendererIsSoftware((const char*)glGetString(GL_RENDERER));
    }
}
