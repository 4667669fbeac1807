#include "engine/gl.h"

#include <type_traits>

#include "base/report.h"

#define VORN_DEFINE_ENTRY(name, type) type vgl_##name = nullptr;
VORN_GL_ENTRY_POINTS(VORN_DEFINE_ENTRY)
#undef VORN_DEFINE_ENTRY

// Every GL name of the list must be our pointer: `name` expands through its #define to
// vgl_name, whose type is the pointer type. A name without its #define is the system's
// function, whose type is a function type, and the build stops here.
#define VORN_CHECK_ENTRY(name, type)                                                \
    static_assert(std::is_same<decltype(name), type>::value && std::is_pointer<type>::value, \
                  #name " must be called through the engine's pointer (add its #define in engine/gl.h)");
VORN_GL_ENTRY_POINTS(VORN_CHECK_ENTRY)
#undef VORN_CHECK_ENTRY

void vornRefetchEntryPoints() {
#define VORN_REFETCH_ENTRY(name, type)                                \
    if (vgl_##name && !(vgl_##name = (type)platformGetProcAddress(#name))) \
        vornFatal("GL entry point " #name " is missing on the final context");
    VORN_GL_ENTRY_POINTS(VORN_REFETCH_ENTRY)
#undef VORN_REFETCH_ENTRY
}
