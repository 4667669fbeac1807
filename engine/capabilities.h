// GL capability checks of the engine's own parts: each required extension is tested once,
// its entry points fetched, and unsuitable hardware refused with a specific message.
// Under the developer override a failed check returns and claims nothing.
#pragma once

#include "engine/gl.h"

int vornHasExtension(const char* name);  // 1 when name is a whole token of the extension string
GLint vornGetInteger(GLenum name);    // one value of glGetIntegerv
void vornInitFBO();                      // checks 11-14, then the screen target
void vornCheckAlpha();                   // check 15
void vornCheckPointSprite();             // check 16
void vornInitVBO();                      // checks 17-18
void vornCheckFloatTextures();           // checks 19-20

// The renderer class, decided once when the final context exists: 1 for a software rasteriser,
// 0 for a graphics card. Workarounds that only pay on a software rasteriser read this flag
// and nothing else; a graphics card never pays for them.
extern int vornSoftwareRenderer;
// 1 when a GL_RENDERER text names a software rasteriser (llvmpipe, softpipe, swrast, ...).
int vornRendererIsSoftware(const char* renderer);
// Sets vornSoftwareRenderer from the current context's GL_RENDERER, or from the environment
// variable VORN_RENDERER ("software" or "hardware") when it is set, for tests and traces.
void vornDetectRenderer();
