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
