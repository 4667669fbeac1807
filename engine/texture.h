// Textures: JPEG colour and mask images padded to powers of two (the texture
// matrix hides the padding), solid and noise textures, and the gamma-correct mipmap builder.
#pragma once
#include <cstdint>

#include "engine/gl.h"

struct Texture {
    GLuint id;
    float scaleX, scaleY, scaleZ;  // texture-matrix scale that hides the padding
    int width, height;             // padded size in texels
    uint32_t flags;
};

extern Texture* vornWhiteTexture;  // 1x1 opaque white, made by vornInit

Texture* vornSolidTexture(int width, int height, int r, int g, int b, int a, uint32_t flags);
