// Effect 6: a worm of 250 ray-cast box segments streaming along the x axis through a
// textured square tunnel. The segments are a pure function of the pattern position and the
// worm tracks, recomputed every frame, and drawn into the half-size target over the tunnel.
#pragma once

#include "engine/texture.h"

enum { WORM_SEGMENTS = 250 };
constexpr double WORM_LOOP = 75.0;  // length of the stretch of x the worm travels through

// The six per-segment arrays handed to the box renderer, made once by wormInit.
struct WormSegments {
    float* positions;    // 3 floats: centre of the box's bottom face
    float* directions;   // 3 floats: always (0, 1, 0)
    float* sizeFactors;  // 1 float
    float* colors;       // 4 floats: (beta, beta, beta, beta)
    float* attribA;      // 3 floats: (wobble, alpha, alpha + 2 alpha + wave * distort)
    float* attribB;      // 3 floats: (travelled distance, y, z)
};
extern WormSegments worm;
extern Texture* wormTunnelTexture;  // "data/tunneli_cyl.jpg": the tunnel lining, also the worm's reflections
extern Texture* wormSkinTexture;    // "data/wormtex.jpg": loaded, never sampled

void wormInit();
void wormLoadTextures();
// Rewrites all segments for pattern position t; every track value is read at a fresh music row.
void wormUpdate(float t);
void wormRender(float t);
