/*
 * Renders a small scene to textures, then uses those textures to drive a fixed grid of points.
 * fingerInitModel creates the targets and the two static point buffers; each fingerRender fills
 * the scene target, derives occlusion from it, composes the shaded image and finally draws the
 * points from distance and image. The brick texture comes from greetingsInit and the cube, noise,
 * ball and title from shared state, so those must be loaded before the first frame.
 */
#include "demo/finger.h"

#include <cmath>
#include <cstdlib>

#include "base/memory.h"
#include "base/random.h"
#include "demo/greetings.h"
#include "demo/timeline.h"
#include "engine/gl.h"
#include "engine/image.h"
#include "engine/obj.h"
#include "engine/post.h"
#include "engine/screen.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "show/camera.h"

#ifndef GL_LUMINANCE32F_ARB
#define GL_LUMINANCE32F_ARB 0x8818
#endif

FingerResources finger;

// Points are stored row by row, in the same order as fingerGridTexelCentres, so index n means the
// same point in both buffers. k = 0, 256, 511 give x = -1, 0, 0.99609375.
void fingerGridPositions(float* positions) {
    for (int j = 0; j < FINGER_GRID; j++)
        for (int k = 0; k < FINGER_GRID; k++) {
            float* p = positions + 3 * (j * FINGER_GRID + k);
            p[0] = (float)k / 256.0f - 1.0f;
            p[1] = (float)j / 256.0f - 1.0f;
            p[2] = 0.0f;
        }
}

void fingerGridTexelCentres(float* centres) {
    for (int j = 0; j < FINGER_GRID; j++)
        for (int k = 0; k < FINGER_GRID; k++) {
            float* c = centres + 2 * (j * FINGER_GRID + k);
            // The half-texel offset aims at the middle of a texel instead of its edge: k = 0 gives
            // 1/1024 and k = 511 gives 1023/1024.
            c[0] = ((float)k + 0.5f) / 512.0f;
            c[1] = ((float)j + 0.5f) / 512.0f;
        }
}

Camera fingerCamera(float t) {
    double td = t;
    // The sine swings the radius between 100 and 200, which stays inside the room scaled by 210 in
    // drawReliefScene.
    Camera camera = vornOrbitCamera(t, (float)(150.0 + 50.0 * std::sin(2.721 * td)));
    camera.eye[1] = (float)(128.0 * std::sin(1.827 * td));
    camera.near = 0.1f;
    camera.far = 2048.0f;
    return camera;
}

void fingerModelRotation(float t, float* degrees, float axis[3]) {
    double td = t;
    *degrees = (float)(360.0 * td);
    axis[0] = (float)std::sin(4.721 * td);
    axis[1] = (float)std::sin(6.277 * td);
    axis[2] = (float)std::sin(5.123 * td);
}

// Leaves the new buffer bound; fingerInitModel unbinds once after the last one. GL copies the
// data, so the caller may reuse its memory at once.
static GLuint makeBuffer(const void* data, size_t bytes) {
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, (GLsizeiptrARB)bytes, data, GL_STATIC_DRAW_ARB);
    return buffer;
}

void fingerInitModel(const char* modelPath) {
    finger.model = vornLoadOBJ(modelPath, 0, 0);
    if (finger.model) vornFreeMeshArrays(finger.model);  // drawn from its display list only
    // The second texture is 32-bit float because eye distances run into the hundreds, which an
    // 8-bit format would clamp to 1.
    finger.sceneTarget = vornCreateTargetPair(512, 512, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE32F_ARB,
                                              GL_LUMINANCE, GL_FLOAT);
    finger.occlusionTarget = vornCreateTargetFormat(512, 512, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
    finger.imageTarget = vornCreateTarget(512, 512, 0);
    finger.vignette = vornLoadTexture("data/vignette2.jpg", nullptr, 0);

    const size_t positionBytes = (size_t)FINGER_POINTS * 3 * sizeof(float);  // 3,145,728
    const size_t centreBytes = (size_t)FINGER_POINTS * 2 * sizeof(float);    // 2,097,152
    float* staging = (float*)vornMalloc(positionBytes);
    // Both buffer names are zero before the allocation is tested, so a failed allocation leaves a
    // state that fingerIncomplete recognises.
    finger.grid = ParticleCloud{FINGER_POINTS, 0, 0, 0, 0};
    if (!staging) return;
    fingerGridPositions(staging);
    finger.grid.positionBuffer = makeBuffer(staging, positionBytes);
    // The block was sized for three floats a point, so the two-float centres fit in it.
    fingerGridTexelCentres(staging);
    finger.grid.texCoordBuffer = makeBuffer(staging, centreBytes);
    // With a buffer still bound, later client-array pointers would be taken as offsets into it.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    free(staging);
}

void fingerInit() { fingerInitModel("data/fingerlo.obj"); }

// The model pass: room and tumbling model into the relief scene target, colour and eye distance.
static void drawReliefScene(float t) {
    vornPushTarget(finger.sceneTarget);
    vornResetState(&vornBlack);

    vornApplyCamera(fingerCamera(t));
    glMatrixMode(GL_PROJECTION);
    glScalef(1.0f, 0.5625f, 1.0f);  // square pixels in the square target under the 16:9 projection
    glMatrixMode(GL_MODELVIEW);

    glUseProgramObjectARB(shaderDepth);
    vornShaderTexture(shaderDepth, "colortex", brickColor->id, 0, GL_TEXTURE_2D, 0);
    // The push and pop keep the room's scale off the model drawn next.
    glPushMatrix();
    glScalef(210.0f, 210.0f, 210.0f);
    vornDrawMesh(shared.cubeMesh, VORN_NOCULL);
    glPopMatrix();

    glPushMatrix();
    float degrees, axis[3];
    fingerModelRotation(t, &degrees, axis);
    glRotatef(degrees, axis[0], axis[1], axis[2]);
    vornShaderTexture(shaderDepth, "colortex", vornWhiteTexture->id, 0, GL_TEXTURE_2D, 0);
    vornDrawMesh(finger.model, 0);
    glPopMatrix();

    glUseProgramObjectARB(0);
    vornPopTarget();
}

// Start-up left something out (only when a fatal report returned under the override).
static bool fingerIncomplete() {
    return !finger.model || !finger.sceneTarget || !finger.occlusionTarget || !finger.imageTarget ||
           !finger.vignette || !finger.grid.positionBuffer || !shared.cubeMesh || !shared.noiseTexture ||
           !shared.ballTexture || !shared.titleImage1 || !brickColor;
}

void fingerAdvance(float) {
    // fingerRender draws one random number when everything is loaded and none otherwise; the same
    // test here keeps the shared sequence in step.
    if (!fingerIncomplete()) vornRandf();
}

void fingerRender(float t) {
    if (fingerIncomplete()) {
        vornResetState(&vornBlack);
        return;
    }
    drawReliefScene(t);

    vornPushTarget(finger.occlusionTarget);
    float noiseShift = vornRandf();
    // The width factor is 512 * 0.125 = 64.
    ssaoPass(finger.sceneTarget, shared.noiseTexture, noiseShift, (float)finger.sceneTarget->width * 0.125f, 1.0f);
    vornPopTarget();

    vornPushTarget(finger.imageTarget);
    ssaoCombinePass(finger.sceneTarget, finger.occlusionTarget, 1.0f);
    // Multiplies the vignette into the combined image, so it has to follow the combine pass while
    // imageTarget is still bound.
    vornDrawImage(finger.vignette, 1.0f, VORN_MUL);
    vornPopTarget();

    vornResetState(&vornBlack);
    Camera camera = setSyncCamera();
    // The far plane is set to hold the sky box, which is scaled by 1024 below.
    camera.near = 0.1f;
    camera.far = 2048.0f;
    vornApplyCamera(camera);

    // The title on the sky box stays a dim backdrop; the points keep the half grey that
    // vtftex doubles back to the image's own level.
    glColor4f(0.14f, 0.14f, 0.16f, 1.0f);
    glPushMatrix();
    vornBindTexture(shared.titleImage1, 0);
    glScalef(1024.0f, 1024.0f, 1024.0f);
    vornDrawMesh(shared.cubeMesh, VORN_NOCULL);
    glPopMatrix();
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);

    // Addition gives the same sum in any order, so the 262,144 points need no sorting.
    vornBlendMode(VORN_ADD | VORN_NODEPTH);
    PointSprites sprites = {};
    sprites.program = shaderVtftex;
    sprites.cloud = &finger.grid;
    sprites.spriteTexture = shared.ballTexture->id;
    // The two textures of the earlier passes meet here: distance from the scene target's second
    // texture, colour from imageTarget.
    sprites.positionTexture = finger.sceneTarget->secondTexture;
    sprites.thirdSampler = "colortex";
    sprites.thirdTexture = finger.imageTarget->colorTexture;
    // Point size follows the screen width, so the relief keeps its density: 640 pixels give 1,
    // 1280 give 2.
    sprites.psize = (float)vornScreen.width / 640.0f;
    drawPointSprites(&sprites);
}
