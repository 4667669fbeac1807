// GLSL programs: entry points, compiling and linking from files under data/ with
// fatal reports, the show's table of twenty programs, and binding textures to samplers.
#pragma once
#include <cstdint>

#include "engine/gl.h"

void vornInitShaders();
