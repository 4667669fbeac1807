#include "engine/gl.h"

#include <type_traits>

#include "base/report.h"
#include "engine/es3/es3.h"
#include "engine/profile.h"

// Every GL name of the list must be our pointer: `name` expands through its #define to
// vgl_name, a pointer. A name without its #define is the system's function, whose type is a
// function type, and the build stops here.
#define VORN_CHECK_GL_FUNCTION(kind, result, name, parameters)                                         \
    static_assert(std::is_pointer<decltype(name)>::value && std::is_same<decltype(name), decltype(vgl_##name)>::value, \
                  #name " must be called through the engine's pointer (add its #define in engine/gl.h)");
VORN_GL_FUNCTIONS(VORN_CHECK_GL_FUNCTION)
#undef VORN_CHECK_GL_FUNCTION

void* vornFetchEntryPoint(void* bound, const char* name) {
    return vornGLProfile == VORN_GL_ES3 ? bound : platformGetProcAddress(name);
}

void vornRefetchEntryPoints() {
    if (vornGLProfile == VORN_GL_ES3) return;
#define VORN_REFETCH(kind, result, name, parameters)                                                    \
    if (VORN_GL_##kind##_REFETCHED && vgl_##name &&                                                     \
        !(vgl_##name = (decltype(vgl_##name))platformGetProcAddress(#name)))                                \
        vornFatal("GL entry point " #name " is missing on the final context");
#define VORN_GL_LINKED_REFETCHED 0
#define VORN_GL_FETCHED_REFETCHED 1
    VORN_GL_FUNCTIONS(VORN_REFETCH)
#undef VORN_REFETCH
}
