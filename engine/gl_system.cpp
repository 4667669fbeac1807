// The engine's GL function pointers, defined where the GL names still mean the system's own
// functions: on the legacy profile the linked ones point at the system library's exports
// from the start, and the fetched ones wait for the capability checks. A build without
// legacy GL (VORN_NO_LEGACY_GL: a web page) links none of them: the es3 profile fills them all.
#include "engine/gl_functions.h"
#include "platform/platform_gl.h"

#ifdef VORN_NO_LEGACY_GL
#define VORN_FIRST_LINKED(name) = nullptr
#else
#define VORN_FIRST_LINKED(name) = &::name
#endif
#define VORN_FIRST_FETCHED(name) = nullptr
#define VORN_DEFINE_GL_FUNCTION(kind, result, name, parameters) \
    result(APIENTRY* vgl_##name) parameters VORN_FIRST_##kind(name);
VORN_GL_FUNCTIONS(VORN_DEFINE_GL_FUNCTION)
#undef VORN_DEFINE_GL_FUNCTION
