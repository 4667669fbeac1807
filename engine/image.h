// Drawing a texture over the whole current target, flipped vertically, with its clamped
// edge texels filling the margin.
#pragma once
#include <cstdint>

#include "engine/texture.h"

void vornDrawImage(const Texture* texture, float a, uint32_t flags);
