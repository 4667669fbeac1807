// The engine's GL function pointers, defined where the GL names still mean the system's own
// functions: on the legacy profile the linked ones point at the system library's exports
// from the start, and the fetched ones wait for the capability checks.
#include "engine/gl_functions.h"
#include "platform/platform_gl.h"

#define VORN_FIRST_LINKED(name) = &::name
#define VORN_FIRST_FETCHED(name) = nullptr
#define VORN_DEFINE_GL_FUNCTION(kind, result, name, parameters) \
    result(APIENTRY* vgl_##name) parameters VORN_FIRST_##kind(name);
VORN_GL_FUNCTIONS(VORN_DEFINE_GL_FUNCTION)
#undef VORN_DEFINE_GL_FUNCTION
