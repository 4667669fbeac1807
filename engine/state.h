// Render state presets: the engine's default fixed-function state, the flag word
// for culling, depth, blending and texture sampling, 2D mode and full-screen quads.
#pragma once
#include <cstdint>

struct Color {
    float r, g, b, a;
};
extern const Color vornBlack;  // recognised by address: a plain clear
extern const Color vornWhite;

enum : uint32_t {
    VORN_NEAREST = 0x1,
    VORN_CLAMP = 0x2,
    VORN_SPHEREMAP = 0x4,
    VORN_EYELINEAR = 0x8,
    VORN_OBJECTLINEAR = 0x10,
    VORN_NOMIPMAP = 0x20,
    VORN_NOCULL = 0x40,
    VORN_CULLFRONT = 0x80,
    VORN_NODEPTH = 0x100,
    VORN_NODEPTHWRITE = 0x200,
    VORN_ADD = 0x400,
    VORN_INVMUL = 0x800,
    VORN_MUL = 0x1000,
    VORN_ALPHA = 0x2000,
    VORN_INVALPHA = 0x4000,
    VORN_ALPHAADD = 0x8000,
    VORN_SOFTADD = 0x40000,
    VORN_SCREEN = 0x80000,
    VORN_STENCILDECR = 0x200000,
    VORN_TRILINEAR = 0x4000000,
    VORN_CUBEMAP = 0x8000000,
    VORN_EXCLUDE = 0x10000000,
    VORN_DSTALPHA = 0x20000000,
    VORN_INVDSTALPHA = 0x40000000,
};

struct Texture;

extern int hasCubeMap;  // set by the capability checks

void vornResetState(const Color* clear);
void vornClear(const Color* color);
void vornBlendMode(uint32_t flags);
void vornTexFlags(uint32_t flags);
void vornBindTexture(const Texture* texture, uint32_t flags);
void vornDisableTextures();
void vornOrtho();
void vornBegin2D(uint32_t flags);
// The texture matrix of the active unit, the projection and the modelview matrix, pushed or
// popped in that order; the matrix mode ends as GL_MODELVIEW.
void vornPushMatrices();
void vornPopMatrices();
void vornPushAll();
void vornPopAll();
void vornFullscreenQuad();
void vornFade(float r, float g, float b, float a, uint32_t flags);
