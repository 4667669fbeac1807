// Textures: JPEG colour and mask images padded to powers of two (the texture matrix hides
// the padding), solid and noise textures, and the gamma-correct windowed-sinc mipmap builder.
// Every texture made counts one step of the loading bar.
#pragma once
#include <cstdint>

#include "engine/gl.h"

struct Texture {
    GLuint id;
    float scaleX, scaleY, scaleZ;  // texture-matrix scale that hides the padding
    int width, height;             // padded size in texels
    uint32_t flags;                // OR'ed into every bind; VORN_NOMIPMAP also selects the upload
};

extern Texture* vornWhiteTexture;  // 1x1 opaque white, made by vornInit

// Colour image and/or mask image whose red channel becomes alpha (either path may be null,
// not both). Returns null only when a fatal report returned (FUCK_VORN).
Texture* vornLoadTexture(const char* colorPath, const char* alphaPath, uint32_t flags);
// Queues decoding and padding the same images on the start-up job thread (base/jobs.h); the
// next vornLoadTexture of these paths takes the result. Up to 32 may wait at a time.
void vornPrefetchTexture(const char* colorPath, const char* alphaPath);
// Images queued ahead and not yet taken by a load.
int vornTexturesAhead();
Texture* vornSolidTexture(int width, int height, int r, int g, int b, int a, uint32_t flags);
// Random bytes from the engine's sequence: per pixel one discarded vornRand, then R, G, B, A from vornRandf.
Texture* vornNoiseTexture(int width, int height, uint32_t flags);

// Uploads pixels (RGBA, power-of-two sizes) as level 0 of the texture bound on GL_TEXTURE_2D,
// then every smaller level down to 1x1. The buffer is overwritten.
void vornUploadMipmaps(int width, int height, unsigned char* pixels);

// Smallest power of two from 2 to 65536 that is at least n; 0 for n <= 1 or n > 65536.
int vornNextPow2(int n);

// The mipmap builder's pieces, usable without GL.
// The normalised 16-tap downsampling filter.
void vornMipmapWeights(float weights[16]);
// One 2:1 step in place: each channel into linear light (colour squared, alpha as is),
// filtered vertically then horizontally (a size of 1 is left alone), back to bytes packed
// at the new size. Scratch floats come from the arena.
void vornHalveImage(int* width, int* height, unsigned char* pixels);
