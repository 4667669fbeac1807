/*
 * Builds the shared targets, noise, sphere, shaders and texture that particle effects draw with,
 * then renders single frames and reads them back. All of it needs a current GL context, and
 * testRenderFrame needs the main target that testParticleScene makes.
 */
#include "tests/support/effect_scene.h"

#include <gtest/gtest.h>

#include "demo/timeline.h"
#include "engine/capabilities.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "show/registry.h"

#ifndef GL_LUMINANCE32F_ARB
#define GL_LUMINANCE32F_ARB 0x8818
#endif

void testParticleChecks() {
    vornCheckPointSprite();
    vornInitVBO();
    vornCheckFloatTextures();
}

void testParticleScene(int width, int height) {
    shared.occlusionTarget = vornCreateTargetFormat(640, 480, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
    shared.particleTarget = vornCreateTargetPair(640, 480, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE32F_ARB,
                                                 GL_LUMINANCE, GL_FLOAT);
    shared.mainTarget = vornCreateTarget(width, height, 0);
    shared.noiseTexture = vornNoiseTexture(256, 256, 0);
    shared.sphereMesh = vornCreateSphere(32, 32, VORN_MESH_TANGENTS);
    loadShaders();
    shared.ballTexture = vornLoadTexture(nullptr, "data/pallo.jpg", 0);
    // The folder does not exist, so the tracks load without keys and read 0 until a test sets
    // them.
    registerTracks("tests/fixtures/no-such-folder/sync");
}

std::vector<unsigned char> testRenderFrame(void (*render)(float pattern), float pattern) {
    RenderTarget* main = shared.mainTarget;
    vornPushTarget(main);
    render(pattern);
    std::vector<unsigned char> pixels((size_t)main->width * main->height * 4);
    glReadPixels(0, 0, main->width, main->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Depth 1 is the push above alone, so an effect has to pop whatever it pushes, and the caller
    // must start at depth 0.
    EXPECT_EQ(targetDepth, 1) << "the effect must leave the main target current";
    vornPopTarget();
    return pixels;
}
