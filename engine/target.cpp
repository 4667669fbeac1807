/*
 * Creates framebuffer objects with their textures, keeps the stack that decides where drawing
 * goes, and draws a finished target's image as a quad. Each creator runs beginTarget, attaches its
 * colour textures to the framebuffer left bound, and ends in endTarget, which may swap formats,
 * checks completeness and binds the window again. Drawing into a target happens between
 * vornPushTarget and vornPopTarget, which keep the bound framebuffer and viewport in step with
 * targetStack and targetDepth. The stack holds plain pointers, so a target must outlive its time
 * on it. vornPointTexels and vornTexelCentres share one row-by-row layout, so that point k and
 * coordinate k meet in the same texel.
 */
#include "engine/target.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "base/report.h"
#include "engine/capabilities.h"
#include "engine/screen.h"
#include "engine/state.h"

// Framebuffer 0 is the window's own, which lets vornPopTarget treat slot 0 like any other target.
RenderTarget screenTarget = {0, 0, 0, 0, 0, 0};
RenderTarget* targetStack[VORN_TARGET_STACK] = {&screenTarget};
int targetDepth = 0;

// Needs the display size in vornScreen to be set already. It empties the stack but binds no
// framebuffer.
void vornInitScreenTarget() {
    screenTarget = RenderTarget{0, 0, 0, 0, vornScreen.width, vornScreen.height};
    targetStack[0] = &screenTarget;
    targetDepth = 0;
}

// The window's size is read from vornScreen on each call, not from screenTarget.
Viewport vornCurrentViewport() {
    if (targetDepth == 0) return vornLetterbox(vornScreen.width, vornScreen.height, vornScreen.aspectScale);
    return Viewport{0, 0, targetStack[targetDepth]->width, targetStack[targetDepth]->height};
}

void vornSetViewport() {
    Viewport v = vornCurrentViewport();
    glViewport(v.x, v.y, v.width, v.height);
}

// Record, framebuffer and (unless depth is 0) depth renderbuffer; the framebuffer is left bound
// for the colour attachments.
static RenderTarget* beginTarget(int width, int height, int depth = 1) {
    RenderTarget* target = (RenderTarget*)vornMalloc(sizeof(RenderTarget));
    if (!target) return nullptr;
    *target = RenderTarget{0, 0, 0, 0, width, height};
    glGenFramebuffersEXT(1, &target->fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->fbo);
    if (!depth) return target;
    glGenRenderbuffersEXT(1, &target->depthBuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target->depthBuffer);
    // The unsized format leaves the depth precision to the driver. The size must match the colour
    // textures, which is why each creator passes the same width and height to both.
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 target->depthBuffer);
    return target;
}

// Colour formats that many drivers cannot render to, with the single-channel format that stands
// in for each where the framebuffer is reported unsupported, and the swizzle through which the
// stand-in reads as the original reads: luminance as (L, L, L, 1), alpha as (0, 0, 0, A). The
// passes that write these targets write the same value to every channel.
struct StandIn {
    GLenum internalFormat;
    GLenum standInFormat;
    GLint swizzle[4];
};
static const StandIn standIns[] = {
    {GL_LUMINANCE32F_ARB, GL_R32F, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {GL_ALPHA8, GL_R8, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
};

static const StandIn* standInFor(GLenum internalFormat) {
    for (const StandIn& s : standIns)
        if (s.internalFormat == internalFormat) return &s;
    return nullptr;
}

// Gives the attachments of the bound framebuffer that have a stand-in format that format; a
// driver without red-only textures or swizzles keeps the original formats.
static void useStandIns(RenderTarget* target, const GLenum internalFormats[2], const GLenum types[2], int forced) {
    const StandIn* swaps[2] = {standInFor(internalFormats[0]),
                               target->secondTexture ? standInFor(internalFormats[1]) : nullptr};
    if (!swaps[0] && !swaps[1]) return;
    if (!vornHasExtension("GL_ARB_texture_rg") ||
        !(vornHasExtension("GL_ARB_texture_swizzle") || vornHasExtension("GL_EXT_texture_swizzle")))
        return;
    // Shared by all targets, so the message is printed once per run.
    static int warned = 0;
    const GLuint textures[2] = {target->colorTexture, target->secondTexture};
    for (int i = 0; i < 2; i++) {
        if (!swaps[i]) continue;
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        // Gives the same texture object new storage, so the framebuffer attachment stays valid and
        // need not be made again. The old contents are lost, which is harmless only for textures
        // created without pixels.
        glTexImage2D(GL_TEXTURE_2D, 0, swaps[i]->standInFormat, target->width, target->height, 0, GL_RED, types[i],
                     nullptr);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swaps[i]->swizzle);
        if (!warned) {
            fprintf(stderr, "vorn: single-channel textures stand in for the luminance and alpha render targets (%s)\n",
                    forced ? "VORN_FORCE_RG_TARGETS=1" : "the driver cannot draw into them");
            warned = 1;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Completeness check, back to the window framebuffer, one loading step. A framebuffer the
// driver reports unsupported is tried again with stand-ins for its luminance and alpha
// attachments (VORN_FORCE_RG_TARGETS=1 takes the stand-ins at once, to test them).
static RenderTarget* endTarget(RenderTarget* target, GLenum internalFormat0 = GL_RGBA8,
                               GLenum internalFormat1 = GL_RGBA8, GLenum type0 = GL_UNSIGNED_BYTE,
                               GLenum type1 = GL_UNSIGNED_BYTE) {
    const char* force = platformGetEnv("VORN_FORCE_RG_TARGETS");
    int forced = force && !strcmp(force, "1");
    const GLenum internalFormats[2] = {internalFormat0, internalFormat1}, types[2] = {type0, type1};
    if (forced || glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_UNSUPPORTED_EXT)
        useStandIns(target, internalFormats, types, forced);
    // Checks whichever framebuffer is bound, so it must come before the window is bound again. If
    // its report returns, the target is still handed to the caller.
    vornCheckFramebuffer();
    // Binds the window whatever targetDepth says. After creating a target while another is pushed,
    // the pushed one has to be bound again before drawing goes on.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    vornLoadingStep();
    return target;
}

// Leaves the new texture bound to the active unit, which the mipmap call in vornCreateTarget
// relies on. Null pixels allocate storage with undefined contents. A repeat of 0 does not mean
// clamped, since GL starts a new texture with GL_REPEAT.
static GLuint makeTexture2D(int width, int height, GLenum internalFormat, GLenum format, GLenum type,
                            const void* pixels, int repeat) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (repeat) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // GL's default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
    return texture;
}

RenderTarget* vornCreateTarget(int width, int height, int flags) {
    RenderTarget* target = beginTarget(width, height, !(flags & VORN_NODEPTH));
    if (!target) return nullptr;
    target->colorTexture = makeTexture2D(width, height, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, 0);
    // Allocates the smaller levels. Drawing into the target changes level 0 only, so they must be
    // generated again before the new image is sampled through mipmaps.
    if (!(flags & VORN_NOMIPMAP)) glGenerateMipmapEXT(GL_TEXTURE_2D);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->colorTexture, 0);
    return endTarget(target);
}

RenderTarget* vornCreateTargetFormat(int width, int height, GLenum internalFormat, GLenum format, GLenum type) {
    RenderTarget* target = beginTarget(width, height);
    if (!target) return nullptr;
    target->colorTexture = makeTexture2D(width, height, internalFormat, format, type, nullptr, 1);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->colorTexture, 0);
    return endTarget(target, internalFormat, GL_RGBA8, type);
}

// Both textures share one size and one depth buffer. vornPushTarget enables the second draw buffer
// when it finds secondTexture set.
RenderTarget* vornCreateTargetPair(int width, int height, GLenum internalFormat0, GLenum format0, GLenum type0,
                                   GLenum internalFormat1, GLenum format1, GLenum type1) {
    RenderTarget* target = beginTarget(width, height);
    if (!target) return nullptr;
    target->colorTexture = makeTexture2D(width, height, internalFormat0, format0, type0, nullptr, 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->colorTexture, 0);
    target->secondTexture = makeTexture2D(width, height, internalFormat1, format1, type1, nullptr, 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_TEXTURE_2D, target->secondTexture, 0);
    return endTarget(target, internalFormat0, internalFormat1, type0, type1);
}

// colorTexture is a cube map here, so it cannot go through vornBindTargetTexture, which binds to
// GL_TEXTURE_2D. The one depth buffer serves all six faces and needs clearing between them.
RenderTarget* vornCreateCubeTarget(int edge) {
    static const GLenum faces[6] = {
        GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
        GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    };
    RenderTarget* target = beginTarget(edge, edge);
    if (!target) return nullptr;
    glGenTextures(1, &target->colorTexture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, target->colorTexture);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Every face goes to the same attachment point, so each replaces the one before and negative z
    // ends up attached. Code that draws into another face attaches it first.
    for (GLenum face : faces) {
        glTexImage2D(face, 0, GL_RGBA, edge, edge, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, face, target->colorTexture, 0);
    }
    return endTarget(target);
}

PointTexels vornPointTexels(const float* points, int count) {
    // Rounding the root up leaves room for every point: 10 points give side 4, which is 16 texels
    // with 6 unused.
    PointTexels out = {nullptr, (int)ceil(sqrt((double)count))};
    size_t texels = (size_t)out.side * (size_t)out.side;
    // The extra byte keeps the request above zero when count is 0.
    out.texels = (float*)vornMalloc(texels * 4 * sizeof(float) + 1);
    if (!out.texels) return out;
    // Texels past the last point are zero; the others are written whole below.
    size_t used = count > 0 ? (size_t)count : 0;
    // For 10 points in a side of 4 this starts at float 40 and clears the last 24 floats.
    memset(out.texels + used * 4, 0, (texels - used) * 4 * sizeof(float));
    for (int k = 0; k < count; k++) {
        out.texels[k * 4 + 0] = points[k * 3 + 0];
        out.texels[k * 4 + 1] = points[k * 3 + 1];
        out.texels[k * 4 + 2] = points[k * 3 + 2];
        out.texels[k * 4 + 3] = 1.0f;
    }
    return out;
}

// components must be at least 2, since s and t are written for each point; the caller passes the
// side from vornPointTexels so both agree on the layout.
float* vornTexelCentres(int count, int side, int components) {
    float* coords = (float*)vornMalloc((size_t)(count > 0 ? count : 0) * components * sizeof(float) + 1);
    // A side of 0, which comes from a count of 0, would divide by zero.
    if (coords && side > 0) {
        const float h = (float)(0.5 / side);
        for (int k = 0; k < count; k++) {
            // Row i gives t and column j gives s. With side 4, point 6 is row 1, column 2, and h
            // is 0.125, so its centre is (0.625, 0.375). The half texel keeps nearest sampling
            // away from texel borders.
            int i = k / side, j = k % side;
            float* c = coords + (size_t)k * components;
            c[0] = h + (float)j / (float)side;
            c[1] = h + (float)i / (float)side;
            if (components == 3) c[2] = 0.0f;
        }
    }
    return coords;
}

RenderTarget* vornCreateTexelTarget(const PointTexels* texels) {
    int n = texels->side;
    RenderTarget* target = beginTarget(n, n);
    if (!target) return nullptr;
    target->colorTexture = makeTexture2D(n, n, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT, texels->texels, 1);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->colorTexture, 0);
    return endTarget(target);
}

RenderTarget* vornCreatePointTarget(const float* points, int count, float** texelCoords) {
    PointTexels texels = vornPointTexels(points, count);
    RenderTarget* target = vornCreateTexelTarget(&texels);
    // glTexImage2D has copied the texels by now, so they can be freed, whether or not the target
    // was made.
    free(texels.texels);
    // The caller frees these coordinates. They are null when there is no target or when their own
    // allocation failed.
    if (texelCoords) *texelCoords = target ? vornTexelCentres(count, texels.side, 3) : nullptr;
    return target;
}

void vornCheckFramebuffer() {
    GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    const char* message;
    switch (status) {
        case GL_FRAMEBUFFER_COMPLETE_EXT:
            return;
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
            message = "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT\n";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
            message = "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
            message = "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
            message = "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT\n";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
            message = "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT\n";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
            message = "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT\n";
            break;
        case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
            message = "GL_FRAMEBUFFER_UNSUPPORTED_EXT\n";
            break;
        default:
            message = "UNKNWON\n";
            break;
    }
    vornFatal(message);
}

// The stack never grows past its last slot nor below the window: when the override lets
// the overflow or underflow report return, the push or pop is skipped.
void vornPushTarget(RenderTarget* target) {
    // The last slot is 255: a push at depth 254 still fits and one at 255 is refused, so up to 255
    // targets can sit above the window.
    if (targetDepth + 1 > VORN_TARGET_STACK - 1) {
        vornFatal("fbo stack overflow");
        return;
    }
    targetDepth++;
    targetStack[targetDepth] = target;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->fbo);
    // A target without a colour texture draws depth only. GL keeps draw buffers per framebuffer
    // object, so setting them at each push is enough, and vornPopTarget gets them back by binding.
    GLenum buffers[2] = {GL_NONE, GL_NONE};
    if (target->colorTexture) {
        buffers[0] = GL_COLOR_ATTACHMENT0_EXT;
        if (target->secondTexture) buffers[1] = GL_COLOR_ATTACHMENT1_EXT;
    }
    glDrawBuffersARB(2, buffers);
    // Unlike draw buffers, the viewport is context state and has to follow every push and pop.
    vornSetViewport();
}

void vornPopTarget() {
    if (targetDepth < 1) {
        vornFatal("fbo stack underflow");
        return;
    }
    // Lowered first, so that the slot read below is the target underneath. From depth 1 this
    // returns to slot 0: framebuffer 0 and the letterbox viewport.
    targetDepth--;
    glFlush();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, targetStack[targetDepth]->fbo);
    vornSetViewport();
}

// The target must not be the one being drawn into, because sampling a texture attached to the
// bound framebuffer gives undefined results.
static void drawTargetQuad(const RenderTarget* target, float r, float g, float b, float a, uint32_t flags) {
    vornPushAll();
    vornBegin2D(flags);
    vornDisableTextures();
    // Follows vornDisableTextures, which would switch unit 0 off again. Clamping keeps linear
    // filtering from blending in the opposite edge, and leaving out mipmaps avoids levels older
    // than the last drawing.
    vornBindTargetTexture(target, GL_TEXTURE0_ARB, flags | VORN_CLAMP | VORN_NOMIPMAP);
    glColor4f(r, g, b, a);
    vornFullscreenQuad();
    // vornTexFlags stored its filters in the texture itself, so nearest, as set at creation, is
    // put back while the texture is still bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    vornPopAll();
}

void vornDrawTarget(const RenderTarget* target, const float color[4], uint32_t flags) {
    drawTargetQuad(target, color[0], color[1], color[2], color[3], flags);
}

// Fades the image by a, between 0 and 1. Under VORN_ALPHA the blend multiplies by source alpha, so
// a goes there alone: at 0.5 an opaque pixel of 0.8 contributes 0.4, where scaling the colour too
// would give 0.2. With VORN_ADD alpha does not weight the colour, so the colour itself is scaled,
// again to 0.4.
void vornDrawTargetAlpha(const RenderTarget* target, float a, uint32_t flags) {
    if (flags & VORN_ALPHA)
        drawTargetQuad(target, 1, 1, 1, a, flags);
    else
        drawTargetQuad(target, a, a, a, a, flags);
}

// unit is a GL name such as GL_TEXTURE0_ARB, not an index, and stays active afterwards. Selecting
// it comes first because the enable, the binding and the texture matrix all belong to the active
// unit. Only the first colour texture is bound, and other units keep their textures.
void vornBindTargetTexture(const RenderTarget* target, GLenum unit, uint32_t flags) {
    glActiveTextureARB(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    vornTexFlags(flags);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &vornWhite.r);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
