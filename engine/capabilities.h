// GL capability checks of the engine's own parts: each required extension is tested once,
// its entry points fetched, and unsuitable hardware refused with a specific message.
// Under the developer override a failed check returns and claims nothing.
#pragma once

#include "engine/gl.h"

int vornHasExtension(const char* name);  // 1 when name is a whole token of the extension string
GLint vornGetInteger(GLenum name);    // one value of glGetIntegerv

// In the order start-up makes them. On the first window's context (app/extensions.h):
void vornCheckMultitexture();   // GL_ARB_multitexture, GL_ARB_texture_env_combine, 4 units
void vornCheckCubeMap();        // GL_ARB_texture_cube_map; sets hasCubeMap
void vornCheck3DTextures();     // glTexImage3D and glCopyTexSubImage3D
// On the final window's context:
void vornInitFBO();             // GL_EXT_framebuffer_object, GL_ARB_draw_buffers, then the screen target
void vornCheckAlpha();          // the framebuffer has alpha bits
// Before the show's assets load:
void vornCheckPointSprite();    // GL_ARB_point_sprite
void vornInitVBO();             // GL_ARB_vertex_buffer_object
void vornCheckFloatTextures();  // GL_ARB_texture_float and a texture unit in the vertex shader

// The renderer class, decided once when the final context exists: 1 for a software rasteriser,
// 0 for a graphics card. Workarounds that only pay on a software rasteriser read this flag
// and nothing else; a graphics card never pays for them.
extern int vornSoftwareRenderer;
// 1 when a GL_RENDERER text names a software rasteriser (llvmpipe, softpipe, swrast, ...).
int vornRendererIsSoftware(const char* renderer);
// Sets vornSoftwareRenderer from the current context's GL_RENDERER, or from the environment
// variable VORN_RENDERER ("software" or "hardware") when it is set, for tests and traces.
void vornDetectRenderer();
