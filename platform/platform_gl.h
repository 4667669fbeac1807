// The system's OpenGL 1.x, extension and GLU headers, included in the order the platform
// needs (Windows' headers want <windows.h> first). Portable code includes GL only through
// engine/gl.h, which includes this.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#ifdef _WIN32
// Old segment keywords that would swallow field names.
#undef near
#undef far
#endif
