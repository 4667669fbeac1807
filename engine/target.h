// Render targets: framebuffer objects with a depth buffer and one or two colour
// textures, a 256-slot stack of bound targets whose slot 0 is the window, and
// drawing a target's image over the current destination.
#pragma once
#include <cstdint>

#include "engine/gl.h"
#include "engine/screen.h"

struct RenderTarget {
    GLuint fbo;
    GLuint depthBuffer;
    GLuint colorTexture;
    GLuint secondTexture;
    int width;
    int height;
};

enum { VORN_TARGET_STACK = 256 };

extern RenderTarget screenTarget;
extern RenderTarget* targetStack[VORN_TARGET_STACK];
extern int targetDepth;

void vornInitScreenTarget();  // slot 0: the window, at the display size

// RGBA8 colour, mipmapped unless flags has VORN_NOMIPMAP; VORN_NODEPTH in flags leaves out the
// depth buffer, for targets only ever drawn with the depth test off.
RenderTarget* vornCreateTarget(int width, int height, int flags);
RenderTarget* vornCreateTargetFormat(int width, int height, GLenum internalFormat, GLenum format, GLenum type);
RenderTarget* vornCreateTargetPair(int width, int height, GLenum internalFormat0, GLenum format0, GLenum type0,
                                   GLenum internalFormat1, GLenum format1, GLenum type1);
RenderTarget* vornCreateCubeTarget(int edge);
RenderTarget* vornCreatePointTarget(const float* points, int count, float** texelCoords);
// vornCreatePointTarget in parts. The processor parts run on any thread: the points as RGBA32F
// texels (w = 1) of the smallest square that holds them, zeros past the last point; and the
// texel centres (s, t) of count points in a side x side square, with a third component 0 when
// components is 3 (caller frees).
struct PointTexels {
    float* texels;  // side x side x 4 floats, caller frees; null when the report returned
    int side;
};
PointTexels vornPointTexels(const float* points, int count);
float* vornTexelCentres(int count, int side, int components);
// The target from texels (which stay the caller's); one loading step.
RenderTarget* vornCreateTexelTarget(const PointTexels* texels);
void vornCheckFramebuffer();

void vornPushTarget(RenderTarget* target);
void vornPopTarget();
// The viewport of the bound target: the whole target, or the window's letterbox band.
Viewport vornCurrentViewport();
void vornSetViewport();
void vornDrawTarget(const RenderTarget* target, const float color[4], uint32_t flags);
void vornDrawTargetAlpha(const RenderTarget* target, float a, uint32_t flags);
void vornBindTargetTexture(const RenderTarget* target, GLenum unit, uint32_t flags);
