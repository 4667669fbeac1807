#include "engine/gl.h"

#define VORN_DEFINE_ENTRY(name, type) type vgl_##name = nullptr;
VORN_GL_ENTRY_POINTS(VORN_DEFINE_ENTRY)
#undef VORN_DEFINE_ENTRY
